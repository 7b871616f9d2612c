#include "ModalDialogWatch.h"

#include "WaitRecords.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace {

QString describe(const QWidget &window)
{
    QString text = QString::fromLatin1(window.metaObject()->className());
    if (!window.windowTitle().isEmpty())
        text += QStringLiteral(" \"%1\"").arg(window.windowTitle());
    return text;
}

// Ends the window's event loop whatever it does: a dialog that refuses to
// close (one that works on a command) is ended all the same, since the test
// has failed already and must not wait for it.
void forceClose(QWidget &window)
{
    if (auto *dialog = qobject_cast<QDialog *>(&window)) {
        dialog->reject();
        if (dialog->isVisible())
            dialog->QDialog::done(QDialog::Rejected);
        return;
    }
    window.close();
    window.hide();
}

// Watches every window shown on the GUI thread.
class Watch : public QObject
{
public:
    struct Expected
    {
        QPointer<QObject> owner;
        const QMetaObject *kind;
        std::function<void(QWidget &)> action;
    };

    static Watch &Instance()
    {
        static Watch *watch = [] {
            auto *made = new Watch;
            qApp->installEventFilter(made);
            return made;
        }();
        return *watch;
    }

    void add(Expected expected) { m_expected.append(std::move(expected)); }
    void forgetExpected() { m_expected.clear(); }

    int bound = ModalDialogWatch::DefaultBoundMs;

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (!object->isWidgetType())
            return false;
        auto *widget = static_cast<QWidget *>(object);
        if (!widget->isWindow())
            return false;
        if (event->type() == QEvent::Show && widget->isModal())
            shown(*widget);
        else if (event->type() == QEvent::Hide)
            m_open.remove(widget);
        return false;
    }

private:
    void shown(QWidget &window)
    {
        watchBound(window);
        m_expected.removeIf([](const Expected &expected) { return expected.owner.isNull(); });
        if (m_expected.isEmpty())
            return;
        for (qsizetype i = 0; i < m_expected.size(); ++i) {
            const QMetaObject *kind = m_expected.at(i).kind;
            if (kind && window.metaObject()->inherits(kind)) {
                // After the showing, from the loop the window runs.
                QTimer::singleShot(0, &window, [&window, action = m_expected.takeAt(i).action] { action(window); });
                return;
            }
        }
        // A window-modal progress window runs no loop of its own: the test
        // goes on past it.
        if (window.windowModality() != Qt::ApplicationModal)
            return;
        ADD_FAILURE() << "A modal " << describe(window).toStdString() << " opened while the test waited for "
                      << waitedFor().toStdString() << "; nothing answers it, so it is closed";
        QTimer::singleShot(0, &window, [&window] { forceClose(window); });
    }

    void watchBound(QWidget &window)
    {
        const auto record = std::make_shared<WaitRecords::Scoped>("the modal " + describe(window).toStdString()
                                                                  + " to be answered");
        m_open.insert(&window, record);
        connect(&window, &QObject::destroyed, this, [this, gone = &window] { m_open.remove(gone); });
        const int limit = bound;
        QTimer::singleShot(limit, &window, [this, &window, showing = std::weak_ptr(record), limit] {
            // Only this showing: the window may have closed and opened again since.
            if (showing.expired() || m_open.value(&window) != showing.lock())
                return;
            m_open.remove(&window);
            ADD_FAILURE() << "The modal " << describe(window).toStdString() << " was still open after "
                          << TestSupport::secondsText(limit) << ": nothing answered it. It is closed so that the test ends.";
            forceClose(window);
        });
    }

    QString waitedFor() const
    {
        QStringList kinds;
        for (const Expected &expected : m_expected)
            kinds.append(expected.kind ? QString::fromLatin1(expected.kind->className()) : QStringLiteral("no window"));
        return kinds.join(QStringLiteral(", "));
    }

    QList<Expected> m_expected;
    // The modal windows open now, each listed as a wait while it shows.
    QHash<QWidget *, std::shared_ptr<WaitRecords::Scoped>> m_open;
};

// A test's expectations end with it: a window of the next test is never
// answered by an action written for another.
class ForgetExpectationsAtTestEnd : public ::testing::EmptyTestEventListener
{
    void OnTestEnd(const ::testing::TestInfo &) override { Watch::Instance().forgetExpected(); }
};

} // namespace

namespace ModalDialogWatch {

void Install()
{
    Watch::Instance();
    ::testing::UnitTest::GetInstance()->listeners().Append(new ForgetExpectationsAtTestEnd);
}

void Expect(QObject *owner, const QMetaObject &kind, std::function<void(QWidget &)> action)
{
    Watch::Instance().add({owner, &kind, std::move(action)});
}

void ExpectNone(QObject *owner)
{
    Watch::Instance().add({owner, nullptr, {}});
}

ScopedBound::ScopedBound(int milliseconds) : m_previous(Watch::Instance().bound)
{
    Watch::Instance().bound = milliseconds;
}

ScopedBound::~ScopedBound()
{
    Watch::Instance().bound = m_previous;
}

} // namespace ModalDialogWatch
