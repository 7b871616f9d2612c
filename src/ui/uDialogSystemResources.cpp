/*
 * Fills a list with one blank item per picture of a category, then swaps in real thumbnails as
 * items come into view. LoadVisibleThumbnails is driven by the first show, by resizing and by
 * scrolling, and marks each item so that it is fetched once. Mouse moves over the list reach
 * eventFilter, which passes the row to ShowPicture for the large view. A row number is at the same
 * time the picture's index in the category, so the items must keep the order in which fill adds
 * them. The caller reads the choice from SelectedIndexes after the dialog is accepted.
 */
#include "uDialogSystemResources.h"

#include "LanguageTranslator.h"
#include "MessageText.h"
#include "SlotEdge.h"
#include "UiServices.h"
#include "uResourceHelper.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QMovie>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

constexpr int Size = ResourceHelper::PictureSize;
// Whether the item's thumbnail was fetched.
constexpr int LoadedRole = Qt::UserRole + 1;

QString u(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

TDlgSystemResources::TDlgSystemResources(QWidget *parent, std::uint8_t category)
    : QDialog(parent), m_category(category)
{
    setObjectName(QStringLiteral("DlgSystemResources"));
    setWindowTitle(u("资源选择窗口"));
    setModal(true);
    ListViewResources = new QListWidget(this);
    ListViewResources->setObjectName(QStringLiteral("ListViewResources"));
    ListViewResources->setViewMode(QListView::IconMode);
    ListViewResources->setIconSize(QSize(Size, Size));
    ListViewResources->setGridSize(QSize(130, 140));
    ListViewResources->setResizeMode(QListView::Adjust);
    // Static items cannot be dragged about, which keeps row and picture index equal and leaves
    // dragging free for selecting several items.
    ListViewResources->setMovement(QListView::Static);
    ListViewResources->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListViewResources->setUniformItemSizes(true);
    // Without tracking, move events arrive only while a button is held, and eventFilter would not
    // see plain hovering.
    ListViewResources->setMouseTracking(true);
    ListViewResources->viewport()->setCursor(Qt::PointingHandCursor);
    // Mouse events of an item view go to its viewport, so the filter sits there and not on the
    // list itself.
    ListViewResources->viewport()->installEventFilter(this);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedWidth(159);
    ImageCurrent = new QLabel(Panel1);
    ImageCurrent->setObjectName(QStringLiteral("ImageCurrent"));
    ImageCurrent->setFixedSize(Size, Size);
    ImageCurrent->setAlignment(Qt::AlignCenter);
    btnOK = new QPushButton(u("选择"), Panel1);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(u("取消"), Panel1);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, SlotEdge::Guarded(this, &TDlgSystemResources::accept));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListViewResources->verticalScrollBar(), &QScrollBar::valueChanged, this,
            SlotEdge::Guarded(this, &TDlgSystemResources::LoadVisibleThumbnails));

    auto *panel = new QVBoxLayout(Panel1);
    panel->setContentsMargins(15, 16, 15, 16);
    panel->addWidget(ImageCurrent);
    panel->addStretch(1);
    panel->addWidget(btnOK);
    panel->addWidget(btnCancel);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ListViewResources, 1);
    layout->addWidget(Panel1);
    resize(720, 464);

    // By now each control has its object name and its source text; the items that fill adds
    // afterwards carry no text.
    TLanguageTranslator().TranslateForm(this);
    fill();
}

// Adds the items without reading any thumbnail. Only picture 0 is loaded here, for the large view,
// and an empty category leaves that view blank.
void TDlgSystemResources::fill()
{
    ListViewResources->clear();
    QPixmap blank(Size, Size);
    blank.fill(Qt::transparent);
    const QIcon placeholder(blank);
    for (int i = 0; i < ResourceHelper::GetCategoryCount(m_category); ++i) {
        auto *item = new QListWidgetItem(placeholder, QString(), ListViewResources);
        item->setData(Qt::UserRole, i);
        item->setSizeHint(QSize(130, 140));
    }
    if (ListViewResources->count() > 0)
        ShowPicture(0);
}

void TDlgSystemResources::LoadVisibleThumbnails()
{
    const QRect view = ListViewResources->viewport()->rect();
    for (int i = 0; i < ListViewResources->count(); ++i) {
        QListWidgetItem *item = ListViewResources->item(i);
        // visualItemRect is in viewport coordinates, the same as view, so scrolled-out items fail
        // the intersection test.
        if (item->data(LoadedRole).toBool() || !ListViewResources->visualItemRect(item).intersects(view))
            continue;
        // Marked before the load, so a picture that yields no image is not requested again at each
        // scroll step.
        item->setData(LoadedRole, true);
        ++m_thumbnailLoads;
        item->setIcon(QIcon(QPixmap::fromImage(ResourceHelper::LoadCategoryBitmap(m_category, i).image())));
    }
}

void TDlgSystemResources::ShowPicture(int index)
{
    if (index == m_shownIndex)
        return;
    // Recorded before loading: a picture that fails is not tried again while the mouse stays on
    // its item, and the previous picture stays in the label.
    m_shownIndex = index;
    ++m_pictureLoads;
    QByteArray stream;
    if (ResourceHelper::LoadLibraryPicture(m_category, index, stream) != 1)
        return;
    if (ResourceHelper::IsAnimatedCategory(m_category)) {
        // The movie reads from the buffer while it plays, so the buffer must live as long as the
        // movie. The movie is the buffer's child, and deleting the buffer removes both.
        auto *file = new QBuffer(this);
        file->setData(stream);
        auto *movie = new QMovie(file, "gif", file);
        // The label still points to the old movie until setMovie below, hence deleteLater instead
        // of an immediate delete.
        if (QMovie *old = ImageCurrent->movie())
            old->device()->deleteLater();
        ImageCurrent->setMovie(movie);
        movie->start();
        return;
    }
    QImage picture;
    if (picture.loadFromData(stream, "BMP"))
        ImageCurrent->setPixmap(QPixmap::fromImage(picture));
}

QList<int> TDlgSystemResources::SelectedIndexes() const
{
    QList<int> indexes;
    // Walking the rows gives ascending indexes whatever the order of clicking: picking 5 and then
    // 2 returns 2, 5.
    for (int i = 0; i < ListViewResources->count(); ++i)
        if (ListViewResources->item(i)->isSelected())
            indexes.append(i);
    return indexes;
}

// With nothing selected the dialog shows a message and stays open, so an accepted dialog has at
// least one index to return.
void TDlgSystemResources::accept()
{
    if (SelectedIndexes().isEmpty()) {
        UiServices::instance().showMessage(
            this, UiServices::Icon::Information,
            SectionText("TDlgSystemResources", "Messages.PromptNoSelected",
                        "没有图片被选择，请点击图片选择，或者拖拽进行多选。"),
            windowTitle());
        return;
    }
    QDialog::accept();
}

void TDlgSystemResources::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    LoadVisibleThumbnails();
}

void TDlgSystemResources::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Resizes before the dialog is shown are skipped; showEvent does the first load.
    if (isVisible())
        LoadVisibleThumbnails();
}

bool TDlgSystemResources::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ListViewResources->viewport() && event->type() == QEvent::MouseMove) {
        const QPoint position = static_cast<QMouseEvent *>(event)->position().toPoint();
        // Over a gap between items itemAt gives null and the last picture stays. The event is not
        // consumed, so the list still handles it for selection.
        if (QListWidgetItem *item = ListViewResources->itemAt(position))
            ShowPicture(ListViewResources->row(item));
    }
    return QDialog::eventFilter(watched, event);
}
