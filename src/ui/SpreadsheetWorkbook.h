#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A workbook in the Office Open XML format (.xlsx): its sheets' names, their
// used ranges and the texts their cells show, read from the zip file's XML
// parts. Old workbooks (.xls) are converted into this format first
// (OfficeConverter).
//
// The whole workbook is read when it is opened. Cells show their stored
// value: shared and inline strings as they are, numbers and formula results
// as the file writes them. A part that is not readable XML, a file that is no
// zip file, or a part larger than MaxPartSize raises QvError.
class SpreadsheetWorkbook
{
public:
    static constexpr qint64 MaxPartSize = 64 * 1024 * 1024;
    static constexpr int MaxTextCells = 1 << 20;

    struct Sheet
    {
        QString name;
        // The used range: from the first to the last used row and column,
        // 0-based; "A1" alone for a sheet without cells.
        int firstRow = 0;
        int firstColumn = 0;
        int rowCount = 1;
        int columnCount = 1;
        struct Cell
        {
            int row;
            int column;
            QString text;
        };
        QList<Cell> cells;

        // The used range's texts, row by row; QvError for a range of more
        // than MaxTextCells cells.
        QList<QStringList> Texts() const;
    };

    explicit SpreadsheetWorkbook(const QString &fileName);

    const QList<Sheet> &Sheets() const { return m_sheets; }

    // "C12" → row 11, column 2; false for a text that is no cell reference.
    static bool ParseCellReference(const QString &reference, int &row, int &column);

private:
    QList<Sheet> m_sheets;
};
