#pragma once

#include <QString>

#include <chrono>

class QWidget;

// Word documents and workbooks are opened by LibreOffice in headless mode,
// which converts them into a format of our own readers: a Word document into
// RTF, an old workbook into .xlsx.
//
// Each conversion runs LibreOffice off the calling thread, with a profile of
// its own in a new temporary folder (so that it neither waits for nor disturbs
// a LibreOffice the user has open), and kills it with every process it started
// when it outlives the time limit or the user cancels it. LibreOffice may end
// with success without writing anything (a file it cannot read): only an
// output file that exists and is not empty counts. The calling thread keeps
// processing its events meanwhile. Failures are raised as QvError with a text
// of the chosen language that says why.
class OfficeConverter
{
public:
    // The program that runs LibreOffice: "soffice" as the system finds it.
    static QString DefaultProgram();
    static constexpr std::chrono::seconds DefaultTimeLimit{120};

    explicit OfficeConverter(QString program = DefaultProgram(), std::chrono::milliseconds timeLimit = DefaultTimeLimit);

    // Whether the program can be started at all.
    bool IsAvailable() const;

    // Converts `source` into `format` ("rtf", "xlsx") in a new file inside
    // `outputFolder`, whose name it returns. Raises QvError saying why when
    // the source is no file or too large (ImportSource), LibreOffice is
    // missing, fails, runs out of time or writes nothing.
    //
    // Without `progressOwner` the calling thread takes no user input until
    // the conversion ends. With it, a modal progress window with Cancel shows
    // over that window meanwhile, under the busy cursor; Cancel ends
    // LibreOffice, and the result is then empty.
    QString Convert(const QString &source, const QString &format, const QString &outputFolder,
                    QWidget *progressOwner = nullptr) const;

private:
    QString m_program;
    std::chrono::milliseconds m_timeLimit;
};
