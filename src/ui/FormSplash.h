#pragma once

#include <QWidget>

class QLabel;

// The window shown while the main window is built: a picture with the
// program's version at its lower right. A picture file config/qdhm.qvk beside
// the program replaces the built-in one.
class TFormSpalsh : public QWidget
{
    Q_OBJECT

public:
    static constexpr int DesignWidth = 560;
    static constexpr int DesignHeight = 280;
    // The version label's right edge.
    static constexpr int VersionRight = 476;

    // `appFolder` is the program's root folder.
    explicit TFormSpalsh(const QString &appFolder);

    QLabel *Image1 = nullptr;
    QLabel *LabelVersion = nullptr;

    // The picture drawn when no splash picture file is found.
    static QPixmap builtInPicture();

private:
    void loadPicture(const QString &appFolder);
    void placeVersion();
};
