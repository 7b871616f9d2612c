#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace TestSupport {

// The folders a program writes as its user's own — home, runtime folder
// (the single-instance lock and the program's other locks), settings,
// state, cache (the converter's profile, fontconfig's cache) and data —
// made new, so that programs running at once share none of them. Every
// test program runs on a set of its own (TestMain); a test that starts a
// program gives it another. Removed with the object.
class OwnFolders
{
public:
    // Under the temporary folder, named after `owner` so that a set left
    // behind by a program that was killed says whose it was.
    explicit OwnFolders(const QString &owner);

    bool isValid() const { return m_made; }
    QString home() const;
    QString runtime() const;
    QString config() const;
    QString cache() const;

    // `environment` with every variable that names a user's folder pointing here.
    QProcessEnvironment applyTo(QProcessEnvironment environment) const;
    // The same for this process, before anything has read the variables.
    void applyToThisProcess() const;
    // Removes them now, with everything in them.
    void remove() { m_root.remove(); }

private:
    QString belowHome(const char *folder) const;

    QTemporaryDir m_root;
    bool m_made = false;
};

// Whether a program a test starts keeps the test's own runtime folder, so
// that the two see each other's locks (the single-instance lock, the
// project and card locks), or gets one of its own.
enum class RuntimeFolder { Own, SharedWithTest };

// The environment of a program a test starts: this process's, with the
// folders of `folders` as the program's own and the runtime folder as
// `runtime` says.
QProcessEnvironment programEnvironment(const OwnFolders &folders, RuntimeFolder runtime = RuntimeFolder::Own);

} // namespace TestSupport
