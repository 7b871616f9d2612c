#pragma once

#include "OptionFrame.h"

#include <QString>
#include <QVariantList>

#include <functional>

class QAction;
class QGroupBox;
class QListWidget;
class QMenu;
class QPushButton;
class TDlgRtfEditor;
class TPictureRegionInfo;

// The option frame of a picture-and-text region: the region's items as a
// list of file names (library pictures by their reference), in the region's
// order, with buttons that add, delete and reorder them; a double click opens
// an item. New rich-text documents are written in the rich-text editor, which
// adds them to the region itself and tells this frame (RtfSaved).
//
// The list and the region's items stay in step, and the selected entry is
// the region's current item. Deleting and reordering change the project.
// Binding shows the first item; only the user's commands change the region.
class TFrameOptionPicture : public TOptionFrame
{
    Q_OBJECT

public:
    // `editor` writes the rich-text documents (not owned; may be null).
    explicit TFrameOptionPicture(TDlgRtfEditor *editor, QWidget *parent = nullptr);

    // Binds a region (null: none) and shows its items; the first is selected.
    void SetRegion(TPictureRegionInfo *region);
    TPictureRegionInfo *Region() const { return m_region; }
    // Adds a picture of the picture library by its reference.
    void AddLibraryItem(const QString &reference);
    // The rich-text editor saved `fileName`; `added`: as a new item.
    void RtfSaved(const QString &fileName, bool added);

    // The commands, as the buttons and menu run them.
    void NewRtf();
    void AddRtf();
    void AddPicture();
    void DeleteItem();
    void MoveItem(int step);
    void OpenItem();

    // The main window's picture-item callback: the current item changed.
    std::function<void(TPictureRegionInfo *region)> OnItemChange;
    // Opens a picture file with the program the desktop associates with it.
    std::function<void(const QString &fileName)> OpenWithDesktop;

    QGroupBox *GroupBoxFiles;
    QPushButton *btnAdd;
    QPushButton *btnDelete;
    QPushButton *btnUp;
    QPushButton *btnDown;
    QListWidget *ListBoxFiles;
    QMenu *PopupMenuAddFile;
    QAction *mnuNewRtf;
    QAction *mnuAddRtf;
    QAction *mnuAddPicture;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showBound() override;

private:
    TPictureRegionInfo *editable() const;
    void showItem(int index);
    void fillList();
    void appendAndSelect();
    QString entryText(int index) const;
    void selectEntry(int index);
    void entryClicked();
    // Asks for a file to add, offering `filter`; empty when cancelled.
    QString askForFile(const QString &filter);
    QString classText(const char *key, const char *defaultText, const QVariantList &args = {}) const;

    TDlgRtfEditor *m_editor;
    TPictureRegionInfo *m_region = nullptr;
};
