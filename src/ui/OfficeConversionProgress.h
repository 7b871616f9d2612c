#pragma once

#include "OfficeConverter.h"

#include <memory>

class QWidget;
class ConversionProgressDialog;
class ScopedOverrideCursor;

// A conversion's progress over the window that waits for it: a modal window
// with Cancel, under the busy cursor, that cannot be closed, only cancelled,
// and stays up until LibreOffice has ended, so that nothing behind it can be
// used meanwhile.
class OfficeConversionProgress : public OfficeConverter::Progress
{
public:
    explicit OfficeConversionProgress(QWidget *owner);
    ~OfficeConversionProgress() override;

    void Show(const QString &source, std::function<void()> cancel) override;
    void Hide() override;

private:
    QWidget *m_owner;
    std::unique_ptr<ConversionProgressDialog> m_dialog;
    std::unique_ptr<ScopedOverrideCursor> m_busy;
};
