#include "ModalDialogWatch.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Watches every window shown on the GUI thread while a test waits for one.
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

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        // The receiver first: an event posted by a worker thread (to a call
        // mailbox) is ordered by Qt's queue lock, which the thread sanitizer
        // cannot see, until its receiver takes it.
        if (object->isWidgetType() && event->type() == QEvent::Show) {
            auto *window = static_cast<QWidget *>(object);
            if (window->isWindow() && window->isModal())
                shown(*window);
        }
        return false;
    }

private:
    void shown(QWidget &window)
    {
        m_expected.removeIf([](const Expected &expected) { return expected.owner.isNull(); });
        if (m_expected.isEmpty())
            return;
        for (qsizetype i = 0; i < m_expected.size(); ++i) {
            if (window.metaObject()->inherits(m_expected.at(i).kind)) {
                // After the showing, from the loop the window runs.
                QTimer::singleShot(0, &window, [&window, action = m_expected.takeAt(i).action] { action(window); });
                return;
            }
        }
        // A window-modal progress window runs no loop of its own: the test
        // goes on past it.
        if (window.windowModality() != Qt::ApplicationModal)
            return;
        ADD_FAILURE() << "A modal " << window.metaObject()->className() << " opened while the test waited for "
                      << waitedFor().toStdString() << "; nothing answers it, so it is closed";
        QTimer::singleShot(0, &window, [&window] {
            if (auto *dialog = qobject_cast<QDialog *>(&window))
                dialog->reject();
            else
                window.close();
        });
    }

    QString waitedFor() const
    {
        QStringList kinds;
        for (const Expected &expected : m_expected)
            kinds.append(QString::fromLatin1(expected.kind->className()));
        return kinds.join(QStringLiteral(", "));
    }

    QList<Expected> m_expected;
};

} // namespace

namespace ModalDialogWatch {

void Expect(QObject *owner, const QMetaObject &kind, std::function<void(QWidget &)> action)
{
    Watch::Instance().add({owner, &kind, std::move(action)});
}

} // namespace ModalDialogWatch
