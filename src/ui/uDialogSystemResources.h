#pragma once

#include <QDialog>
#include <QList>

#include <cstdint>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QWidget;

// Shows the pictures of one category of the picture library as thumbnails
// and lets the user pick one or several. Item i is picture i of the category.
//
// A category holds up to a few hundred pictures: each thumbnail is fetched
// from the library when its item first comes into view, and only once. The
// picture under the mouse is shown large beside the list (animated for the
// animated categories), fetched again only when the mouse reaches another
// item.
class TDlgSystemResources : public QDialog
{
    Q_OBJECT

public:
    TDlgSystemResources(QWidget *parent, std::uint8_t category);

    std::uint8_t Category() const { return m_category; }
    // The selected pictures' indexes, in list order.
    QList<int> SelectedIndexes() const;
    // How many thumbnails and large pictures were fetched from the library.
    int ThumbnailLoads() const { return m_thumbnailLoads; }
    int PictureLoads() const { return m_pictureLoads; }
    // Shows picture `index` large, fetching it unless it is shown already.
    void ShowPicture(int index);
    // Fetches the thumbnails of the items now in view that have none yet.
    void LoadVisibleThumbnails();

    QListWidget *ListViewResources;
    QWidget *Panel1;
    QLabel *ImageCurrent;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    // Closing with OK needs a selection.
    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill();

    std::uint8_t m_category;
    int m_shownIndex = -1;
    int m_thumbnailLoads = 0;
    int m_pictureLoads = 0;
};
