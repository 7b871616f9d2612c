#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <utility>

// Workbook files (.xlsx) made by the tests: zip files of a few XML parts, so
// that each hostile case is a small file generated where it is used.
namespace WorkbookFixtures {

using Part = std::pair<QString, QByteArray>;

// A zip file of `parts`, deflated, at `fileName`.
void writeZip(const QString &fileName, const QList<Part> &parts);

// The parts of a workbook of one sheet, "Sheet1", whose <sheetData> holds
// `sheetData`; a shared-strings part of the items `sharedStrings` when given.
QList<Part> oneSheet(const QByteArray &sheetData, const QByteArray &sharedStrings = {});

// "A1" for row 0, column 0.
QByteArray cellName(int row, int column);

// The <row> elements of a grid of `rows` × `columns` cells, each cell's
// XML (its element without the reference) made by `cell`.
QByteArray grid(int rows, int columns, const std::function<QByteArray(int row, int column)> &cell);

// A cell that shows shared string `index`; one that shows `text` inline.
QByteArray sharedCell(int index);
QByteArray inlineCell(const QByteArray &text);

} // namespace WorkbookFixtures
