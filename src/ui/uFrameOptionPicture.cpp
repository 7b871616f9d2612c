/*
 * Keeps a list widget in step with the items of a picture region and runs the commands that add,
 * delete, reorder and open them. SetRegion() gives the region to the rich-text editor as well,
 * fills the list and shows the first entry. The commands change both the region and the matching
 * row, so a row number doubles as an index into Items. Documents saved in the editor come back
 * through its OnSaved callback to RtfSaved(), which adds the row when the document is new.
 */
#include "uFrameOptionPicture.h"

#include "FileFilters.h"
#include "QvError.h"
#include "SlotEdge.h"
#include "UiServices.h"
#include "uDialogRtfEditor.h"
#include "uPictureRegionInfo.h"
#include "uSystemConfigHandler.h"
#include "MessageText.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QDir>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The captions hold Chinese text and arrows as UTF-8, which fromLatin1() would garble.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *result = new QPushButton(text, parent);
    result->setObjectName(QString::fromLatin1(name));
    return result;
}

} // namespace

TFrameOptionPicture::TFrameOptionPicture(TDlgRtfEditor *editor, QWidget *parent)
    : TOptionFrame(parent), m_editor(editor)
{
    setObjectName(QStringLiteral("frmOptionPicture"));
    GroupBoxFiles = new QGroupBox(u("文件列表"), this);
    GroupBoxFiles->setObjectName(QStringLiteral("GroupBoxFiles"));
    btnAdd = button(GroupBoxFiles, "btnAdd", u("添加"));
    btnDelete = button(GroupBoxFiles, "btnDelete", u("删除"));
    btnUp = button(GroupBoxFiles, "btnUp", u("↑"));
    btnDown = button(GroupBoxFiles, "btnDown", u("↓"));
    ListBoxFiles = new QListWidget(GroupBoxFiles);
    ListBoxFiles->setObjectName(QStringLiteral("ListBoxFiles"));
    ListBoxFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    ListBoxFiles->setMinimumWidth(220);
    PopupMenuAddFile = new QMenu(this);
    PopupMenuAddFile->setObjectName(QStringLiteral("PopupMenuAddFile"));
    mnuNewRtf = PopupMenuAddFile->addAction(u("新建超文本(&N)"), this, &TFrameOptionPicture::NewRtf);
    mnuAddRtf = PopupMenuAddFile->addAction(u("添加超文本(&R)"), this, &TFrameOptionPicture::AddRtf);
    mnuAddPicture = PopupMenuAddFile->addAction(u("添加图片(&P)"), this, &TFrameOptionPicture::AddPicture);
    mnuNewRtf->setObjectName(QStringLiteral("mnuNewRtf"));
    mnuAddRtf->setObjectName(QStringLiteral("mnuAddRtf"));
    mnuAddPicture->setObjectName(QStringLiteral("mnuAddPicture"));

    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {btnAdd, btnDelete, btnUp, btnDown})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto *groupLayout = new QHBoxLayout(GroupBoxFiles);
    groupLayout->addLayout(buttons);
    groupLayout->addWidget(ListBoxFiles, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(GroupBoxFiles);

    btnAdd->installEventFilter(this);
    // The event filter consumes mouse presses, so clicked comes from the keyboard or from code.
    // With no mouse position to go by, the menu opens at the button's lower left corner.
    connect(btnAdd, &QPushButton::clicked, this,
            SlotEdge::Guarded(this, [this] {
                PopupMenuAddFile->popup(btnAdd->mapToGlobal(btnAdd->rect().bottomLeft()));
            }));
    connect(btnDelete, &QPushButton::clicked, this, SlotEdge::Guarded(this, &TFrameOptionPicture::DeleteItem));
    connect(btnUp, &QPushButton::clicked, this, SlotEdge::Guarded(this, [this] { MoveItem(-1); }));
    connect(btnDown, &QPushButton::clicked, this, SlotEdge::Guarded(this, [this] { MoveItem(1); }));
    connect(ListBoxFiles, &QListWidget::itemClicked, this, SlotEdge::Guarded(this, &TFrameOptionPicture::entryClicked));
    connect(ListBoxFiles, &QListWidget::itemDoubleClicked, this,
            SlotEdge::Guarded(this, &TFrameOptionPicture::OpenItem));
    // This is the default action; the member is public, so a caller can put another in its place.
    OpenWithDesktop = [](const QString &fileName) { QDesktopServices::openUrl(QUrl::fromLocalFile(fileName)); };
    // The callback captures this frame, so the editor must not call it after the frame is gone.
    if (m_editor)
        m_editor->OnSaved = [this](const QString &fileName, bool added) { RtfSaved(fileName, added); };
}

bool TFrameOptionPicture::eventFilter(QObject *watched, QEvent *event)
{
    // Any mouse button opens the menu where the mouse is.
    if (watched == btnAdd && event->type() == QEvent::MouseButtonPress) {
        PopupMenuAddFile->popup(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        // Consuming the press keeps the button from going down, so no clicked follows to open the
        // menu a second time.
        return true;
    }
    return TOptionFrame::eventFilter(watched, event);
}

QString TFrameOptionPicture::classText(const char *key, const char *defaultText, const QVariantList &args) const
{
    return SectionText("TFrameOptionPicture", key, defaultText, args);
}

TPictureRegionInfo *TFrameOptionPicture::editable() const
{
    // Null while change handling is off or no region is bound, so one test covers both before
    // m_region is used.
    return ChangeHandlingOn() ? m_region : nullptr;
}

void TFrameOptionPicture::SetRegion(TPictureRegionInfo *region)
{
    m_region = region;
    if (m_editor)
        m_editor->SetRegion(region);
    // showBound() selects the region's own current item, then showItem(0) moves to the first one,
    // sets it in the region and calls OnItemChange. A null region leaves the list empty, so
    // showItem() isn't reached without a region.
    showBound();
    if (ListBoxFiles->count() > 0)
        showItem(0);
}

// The list again, with the region's current item selected.
void TFrameOptionPicture::showBound()
{
    loading([this] {
        fillList();
        if (m_region && m_region->CurrentIndex >= 0)
            selectEntry(m_region->CurrentIndex);
    });
}

void TFrameOptionPicture::fillList()
{
    // Clearing comes before the null test, so that unbinding also empties the list.
    ListBoxFiles->clear();
    if (!m_region)
        return;
    for (int i = 0; i < m_region->Items.count(); ++i)
        ListBoxFiles->addItem(entryText(i));
}

namespace {

// A document typed in the editor has a name the program made up
// (qv<number>.rtf in the project folder), which means nothing to the user.
bool isTypedText(const TRtfRegion &item)
{
    // The pattern is anchored at both ends: "qv12.rtf" and "QV12.RTF" match, "myqv12.rtf" and
    // "qv.rtf" don't.
    static const QRegularExpression madeUpName(QStringLiteral("^qv\\d+\\.rtf$"), QRegularExpression::CaseInsensitiveOption);
    return item.GetKind() == TRtfRegion::RichText && madeUpName.match(item.GetStoredFileName()).hasMatch();
}

} // namespace

// What the list shows of item `index`: a library picture by its category and
// number, typed text as such, and any other file by its path.
QString TFrameOptionPicture::entryText(int index) const
{
    const TRtfRegion &item = *m_region->Items.at(index);
    if (const auto *picture = dynamic_cast<const TSystemRtfRegion *>(&item)) {
        const QString reference = item.FileName;
        // Drops the last two parts between underscores: "a_b_3_7" gives "a_b", so a title may
        // itself contain underscores.
        const QString title = reference.section(QLatin1Char('_'), 0, -3);
        // Index counts from 0 and the label from 1, so Index 0 is shown as picture 1.
        return classText("Messages.LibraryPictureEntry", "图片库：%s 第%d张", {title, picture->Index + 1});
    }
    if (isTypedText(item)) {
        // The number is the item's rank among the typed documents up to this row, not the number
        // in its file name: after a picture and "qv3.rtf", the item "qv8.rtf" becomes number 2.
        int number = 0;
        for (int i = 0; i <= index; ++i)
            number += isTypedText(*m_region->Items.at(i)) ? 1 : 0;
        return classText("Messages.TypedTextEntry", "输入的文本%d", {number});
    }
    return QDir::toNativeSeparators(item.GetFullFileName());
}

void TFrameOptionPicture::selectEntry(int index)
{
    ListBoxFiles->setCurrentRow(index);
}

void TFrameOptionPicture::appendAndSelect()
{
    // The region must already hold the new item at its end, because the text is read from the last
    // item. Call this only after a successful add.
    ListBoxFiles->addItem(entryText(m_region->Items.count() - 1));
    selectEntry(ListBoxFiles->count() - 1);
}

// The region shows item `index`, and the property panel its entry effect.
void TFrameOptionPicture::showItem(int index)
{
    selectEntry(index);
    // The region changes before the callback runs, so OnItemChange finds the new item as the
    // current one.
    m_region->SetCurrentIndex(index);
    if (OnItemChange)
        OnItemChange(m_region);
}

void TFrameOptionPicture::entryClicked()
{
    const int index = ListBoxFiles->currentRow();
    if (editable() && index >= 0)
        showItem(index);
}

QString TFrameOptionPicture::askForFile(const QString &filter)
{
    return UiServices::instance().getOpenFileName(this, QString(), TSystemConfigHandler::Instance().GetProjectFolder(),
                                                  filter);
}

void TFrameOptionPicture::NewRtf()
{
    if (!m_editor || !editable())
        return;
    // No row is added here: the editor reports a save through OnSaved, and RtfSaved() appends the
    // row.
    m_editor->EditNewDocument(*m_region);
    m_region->UpdateContent(nullptr);
}

void TFrameOptionPicture::AddRtf()
{
    if (!editable())
        return;
    const QString file = askForFile(FileFilter("Comm.FileFilterRTF", "RTF文件(*.rtf)", "|*.rtf"));
    if (file.isEmpty())
        return;
    // When AddItem() returns false the list is left alone, which keeps rows and items in step.
    if (m_region->AddItem(TRtfRegion::RichText, file, false, true))
        appendAndSelect();
}

void TFrameOptionPicture::AddPicture()
{
    if (!editable())
        return;
    const QString file = askForFile(PictureFileFilter());
    if (file.isEmpty())
        return;
    // The last suffix alone decides, in either case: "a.gif" and "a.GIF" are Gif, "a.gif.png" is
    // Picture.
    const bool gif = QFileInfo(file).suffix().toUpper() == QLatin1String("GIF");
    const int kind = gif ? TRtfRegion::Gif : TRtfRegion::Picture;
    // Judged now, while the user still knows which file it was.
    try {
        // A refusal arrives as an exception. The handler returns before AddItem(), so neither the
        // region nor the list changes.
        m_region->CheckPicture(kind, file);
    } catch (...) {
        const QString reason = DescribeCurrentException();
        UiServices::instance().showMessage(this, UiServices::Icon::Warning, reason, window()->windowTitle());
        return;
    }
    if (m_region->AddItem(kind, file, false, true))
        appendAndSelect();
}

void TFrameOptionPicture::AddLibraryItem(const QString &reference)
{
    if (!editable())
        return;
    // The reference goes in where the other kinds pass a file path; entryText() reads it back from
    // FileName.
    if (m_region->AddItem(TRtfRegion::LibraryPicture, reference, false, true))
        appendAndSelect();
}

void TFrameOptionPicture::DeleteItem()
{
    const int index = ListBoxFiles->currentRow();
    if (index < 0) {
        // With entries but no selection the user is asked to choose one; an empty list gives no
        // message.
        if (ListBoxFiles->count() > 0)
            UiServices::instance().showMessage(this, UiServices::Icon::Information,
                                               classText("Messages.InfoSelectDeletedFile", "请选择要删除的文件！"),
                                               window()->windowTitle());
        return;
    }
    const QString question =
        classText("Messages.ConfDeleteFileNamed", "确认要从列表中删除“%s”吗？", {ListBoxFiles->item(index)->text()});
    // editable() is tested after the answer, so the state at that moment decides, not the one
    // before the question.
    if (UiServices::instance().askYesNo(this, question, window()->windowTitle(), false) != UiServices::Yes ||
        !editable())
        return;
    // DeleteCurrentItem() takes no index, so the chosen row must become the current item first.
    m_region->SetCurrentIndex(index);
    m_region->DeleteCurrentItem();
    // takeItem() hands the entry over to the caller, which then has to delete it.
    delete ListBoxFiles->takeItem(index);
    // The region settles which item is current after the deletion, and the list follows it.
    if (m_region->CurrentIndex >= 0)
        selectEntry(m_region->CurrentIndex);
    // When no current item is left, the callback isn't called.
    if (OnItemChange && m_region->GetCurrentItem())
        OnItemChange(m_region);
}

void TFrameOptionPicture::MoveItem(int step)
{
    const int from = ListBoxFiles->currentRow();
    const int to = from + step;
    // In a list of three, row 0 with step -1 gives -1 and row 2 with step 1 gives 3; both are
    // rejected. `from` needs its own test, since no selection (-1) with step 1 would give row 0.
    if (from < 0 || to < 0 || to >= ListBoxFiles->count())
        return;
    QListWidgetItem *entry = ListBoxFiles->takeItem(from);
    // `to` is the final position, counted after the removal: moving A down in A, B, C leaves B, C,
    // and inserting at 1 gives B, A, C. The list owns the entry again afterwards.
    ListBoxFiles->insertItem(to, entry);
    selectEntry(to);
    if (editable())
        m_region->MoveItem(from, to);
}

void TFrameOptionPicture::OpenItem()
{
    const int index = ListBoxFiles->currentRow();
    if (!editable() || index < 0)
        return;
    // The row becomes the current item first, so that GetCurrentItem() returns the entry that was
    // opened.
    m_region->SetCurrentIndex(index);
    const TRtfRegion *item = m_region->GetCurrentItem();
    if (!item || item->GetKind() == TRtfRegion::LibraryPicture)
        return;
    if (item->IsFileMissing()) {
        UiServices::instance().showMessage(this, UiServices::Icon::Warning,
                                           classText("Messages.WarnFileNotExists", "文件不存在！"),
                                           window()->windowTitle());
        return;
    }
    // Pictures and GIFs go to the desktop's program and need no editor, so m_editor is tested only
    // after this branch.
    if (item->GetKind() != TRtfRegion::RichText) {
        OpenWithDesktop(item->GetFullFileName());
        return;
    }
    if (!m_editor)
        return;
    m_editor->EditDocument(*m_region, index);
    m_region->UpdateContent(nullptr);
}

void TFrameOptionPicture::RtfSaved(const QString &fileName, bool added)
{
    if (!editable())
        return;
    // A save of an existing document keeps its row, and only the region's content is updated.
    if (added)
        appendAndSelect();
    m_region->UpdateContent(nullptr);
}
