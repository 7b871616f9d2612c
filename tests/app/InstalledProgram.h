#pragma once

#include "CliTestSupport.h"

#include <QFile>
#include <QProcess>

#include <grp.h>
#include <optional>
#include <unistd.h>

namespace CliTest {

// quorvel-cli as a script runs it: the program file copied into a program
// folder (it finds config/, Languages/ and Project/ beside itself), started
// as a process of its own, maybe as another user, ended after a bound so
// that a call that would never end cannot hold the test.
class InstalledProgram
{
public:
    explicit InstalledProgram(const ProgramFolder &folder) : m_program(QDir(folder.path()).filePath(QStringLiteral("quorvel-cli")))
    {
        const QString built = QDir(TestSupport::appDir()).filePath(QStringLiteral("quorvel-cli"));
        EXPECT_TRUE(QFile::copy(built, m_program)) << "the program is copied into its folder";
    }

    // Variables set (a value) or removed (none) for the call.
    using Environment = QList<std::pair<QString, std::optional<QString>>>;
    struct User
    {
        uid_t uid;
        gid_t gid;
    };

    // Status -1 with a reason in `err` when the program could not start or
    // did not end within `boundMs`.
    CallResult run(const QStringList &arguments, const Environment &changes = {}, std::optional<User> user = {},
                   int boundMs = 60000) const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto &[name, value] : changes) {
            if (value)
                environment.insert(name, *value);
            else
                environment.remove(name);
        }
        process.setProcessEnvironment(environment);
        if (user) {
            const User as = *user;
            process.setChildProcessModifier([as] {
                if (::setgroups(0, nullptr) != 0 || ::setgid(as.gid) != 0 || ::setuid(as.uid) != 0)
                    ::_exit(126);
            });
        }
        process.start(m_program, arguments);
        if (!process.waitForStarted(boundMs))
            return {-1, {}, QStringLiteral("quorvel-cli did not start: %1").arg(process.errorString())};
        if (!process.waitForFinished(boundMs)) {
            process.kill();
            process.waitForFinished(boundMs);
            return {-1, {}, QStringLiteral("quorvel-cli did not end within %1 ms").arg(boundMs)};
        }
        const int status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return {status, QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    QString path() const { return m_program; }

private:
    QString m_program;
};

} // namespace CliTest
