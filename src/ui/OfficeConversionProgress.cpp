/*
 * Keeps a modal window up while a conversion runs and passes on the user's wish to cancel. The
 * Cancel button, Escape and the window's close button all end in the dialog's reject, which calls
 * the cancel function but leaves the window standing. Only the owner object takes it down, by
 * destroying the dialog in Hide or with itself.
 */
#include "OfficeConversionProgress.h"

#include "MessageText.h"
#include "OverrideCursor.h"

#include <QCloseEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

class ConversionProgressDialog : public QDialog
{
public:
    ConversionProgressDialog(QWidget *owner, const QString &source, std::function<void()> onCancel)
        : QDialog(owner), m_onCancel(std::move(onCancel))
    {
        setObjectName(QStringLiteral("OfficeConversionProgress"));
        setWindowTitle(owner->windowTitle());
        setWindowModality(Qt::ApplicationModal);
        m_label = new QLabel(MessageText("Comm.OfficeConverting", "正在用LibreOffice转换“%s”，请稍候……",
                                         {QFileInfo(source).fileName()}),
                             this);
        m_label->setWordWrap(true);
        auto *bar = new QProgressBar(this);
        bar->setRange(0, 0); // LibreOffice tells nothing of how far it is
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
        m_cancel = buttons->button(QDialogButtonBox::Cancel);
        m_cancel->setObjectName(QStringLiteral("btnCancel"));
        connect(buttons, &QDialogButtonBox::rejected, this, &ConversionProgressDialog::reject);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(m_label);
        layout->addWidget(bar);
        layout->addWidget(buttons);
        setMinimumWidth(360);
    }

    void reject() override
    {
        // The disabled button doubles as the flag for a cancel already asked for. It is set before
        // the callback runs, so m_onCancel is called at most once, even if reject is entered again
        // meanwhile.
        if (!m_cancel->isEnabled())
            return;
        m_cancel->setEnabled(false);
        m_label->setText(MessageText("Comm.OfficeCancelling", "正在停止LibreOffice……"));
        m_onCancel();
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // An accepted close would hide the window while the conversion is still running.
        event->ignore();
        reject();
    }

private:
    std::function<void()> m_onCancel;
    QLabel *m_label;
    QPushButton *m_cancel;
};

// The owner must not be null, since the dialog reads its title, and must outlive this object.
OfficeConversionProgress::OfficeConversionProgress(QWidget *owner) : m_owner(owner) {}

// Defined here because the header only declares the dialog's class, and unique_ptr needs the full
// type to delete it.
OfficeConversionProgress::~OfficeConversionProgress() = default;

void OfficeConversionProgress::Show(const QString &source, std::function<void()> cancel)
{
    m_busy = std::make_unique<ScopedOverrideCursor>(Qt::BusyCursor);
    m_dialog = std::make_unique<ConversionProgressDialog>(m_owner, source, std::move(cancel));
    m_dialog->show();
}

void OfficeConversionProgress::Hide()
{
    // Resetting an empty pointer does nothing, so Hide may come twice or without a Show.
    m_dialog.reset();
    m_busy.reset();
}
