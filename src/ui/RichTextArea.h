#pragma once

#include <QTextEdit>

#include <functional>

// A rich-text editing area whose owner decides what a paste or a drop puts
// into the document: Qt's own would take pictures from any file a pasted
// page names and lay out whatever text comes, however long.
class TRichTextArea : public QTextEdit
{
    Q_OBJECT

public:
    explicit TRichTextArea(QWidget *parent = nullptr);

    // Called for every paste and drop with what it brings.
    std::function<void(const QMimeData &source)> OnInsert;

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
};
