#pragma once

#include <QString>

#include <chrono>
#include <functional>

// Word documents and workbooks are opened by LibreOffice in headless mode,
// which converts them into a format of our own readers: a Word document into
// RTF, an old workbook into .xlsx.
//
// A document is judged before LibreOffice sees it: a .docx or .xlsx must be a
// zip file with the parts of its kind, a .doc or .xls a compound file, so
// that a damaged file is refused at once instead of after LibreOffice's
// start. LibreOffice then converts a copy of the very bytes judged.
//
// Each conversion runs LibreOffice off the calling thread, in a process group
// of its own that is killed whole when it outlives the time limit or the user
// cancels it. LibreOffice keeps one profile for every conversion (a new
// profile costs most of its start), apart from one the user has open; while
// another conversion uses it, a conversion takes a new one of its own. Each
// profile is set so that LibreOffice skips the self-tests it would otherwise
// run on every headless start.
// LibreOffice may end with success without writing anything (a file it
// cannot read): only an output file that exists and is not empty counts. The
// calling thread keeps processing its events meanwhile. Failures are raised
// as QvError with a text of the chosen language that says why.
class OfficeConverter
{
public:
    // What the calling thread shows while it waits for LibreOffice; it may
    // let the user cancel the conversion.
    class Progress
    {
    public:
        virtual ~Progress() = default;
        // LibreOffice starts converting `source`; `cancel` ends it.
        virtual void Show(const QString &source, std::function<void()> cancel) = 0;
        virtual void Hide() = 0;
    };

    // The program that runs LibreOffice: "soffice" as the system finds it.
    static QString DefaultProgram();
    static constexpr std::chrono::seconds DefaultTimeLimit{120};
    // The profile kept between conversions, in the user's cache folder.
    static QString DefaultProfileFolder();

    explicit OfficeConverter(QString program = DefaultProgram(), std::chrono::milliseconds timeLimit = DefaultTimeLimit,
                             QString profileFolder = DefaultProfileFolder());

    // Whether the program can be started at all.
    bool IsAvailable() const;

    // Converts `source` into `format` ("rtf", "xlsx") in a new file inside
    // `outputFolder`, whose name it returns. Raises QvError saying why when
    // the source is no file, too large (ImportSource) or no document of its
    // kind, LibreOffice is missing, fails, runs out of time or writes
    // nothing.
    //
    // Without `progress` the calling thread takes no user input until the
    // conversion ends. With it, the thread processes every event while
    // `progress` shows; a cancelled conversion returns an empty name.
    QString Convert(const QString &source, const QString &format, const QString &outputFolder,
                    Progress *progress = nullptr) const;

private:
    QString m_program;
    std::chrono::milliseconds m_timeLimit;
    QString m_profileFolder;
};
