#pragma once

#include "Mebibytes.h"

#include <QByteArray>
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
// as the file writes them.
//
// A few kilobytes of zip file can unpack to gigabytes, and one shared text can
// be shown by every cell: everything that grows with the file is bounded
// while it is read, before any work depends on it. A file that is no zip file
// or holds no readable XML raises QvError saying that the workbook is
// damaged; one beyond a bound raises QvError naming the bound.
class SpreadsheetWorkbook
{
public:
    // The XML parts read, together, once unpacked.
    static constexpr qint64 MaxUnpackedSize = 64 * MiB;
    static constexpr int MaxZipEntries = 16384;
    static constexpr int MaxSheets = 1024;
    // Different texts in the table that cells share.
    static constexpr int MaxSharedStrings = 1 << 20;
    // Excel's own limit of a cell's text.
    static constexpr int MaxCellText = 32767;
    static constexpr int MaxXmlDepth = 64;
    // The most cells Sheet::Texts makes at once.
    static constexpr int MaxTextCells = 1 << 20;

    // What a table made of a sheet may hold; see Sheet::RowsWithin.
    struct TableLimits
    {
        int rows;
        int columns;
        int cells;
        qint64 characters;
    };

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

        bool IsEmpty() const { return cells.isEmpty(); }
        // How many of the used range's first rows make a table within
        // `limits`: rowCount when the whole range fits, fewer when it is too
        // long or holds too much text, 0 when it is empty, wider than the
        // limit or its first row alone is too much.
        int RowsWithin(const TableLimits &limits) const;
        // The texts of the used range's first `rows` rows, row by row;
        // QvError for more than MaxTextCells cells.
        QList<QStringList> Texts(int rows) const;
    };

    // Reads the workbook file; its size is checked first (ImportSource).
    explicit SpreadsheetWorkbook(const QString &fileName);
    // Reads a workbook from the bytes of its file.
    static SpreadsheetWorkbook FromBytes(const QByteArray &file);

    const QList<Sheet> &Sheets() const { return m_sheets; }
    // Whether no sheet has a cell to show.
    bool IsEmpty() const;

    // "C12" → row 11, column 2; false for a text that is no cell reference.
    static bool ParseCellReference(const QString &reference, int &row, int &column);

private:
    SpreadsheetWorkbook() = default;
    void read(const QByteArray &file);

    QList<Sheet> m_sheets;
};
