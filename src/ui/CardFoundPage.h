#pragma once

class QLabel;
class QPushButton;
class QWidget;

// The page that tells how a card was reached: a headline, the connection's
// mode, its port and the card's model, and the buttons that save and close or
// go on to the sign's settings. The card search and the connection test show
// it under their own control names.
struct CardFoundPage
{
    // The control names (also the language keys) of one window's page.
    struct Names
    {
        const char *page;
        const char *headline;
        const char *typeCaption;
        const char *type;
        const char *portCaption;
        const char *port;
        const char *cardCaption;
        const char *card;
    };

    // Builds the page in `parent`; `note`, when given, goes below the card's
    // model, above the buttons.
    CardFoundPage(QWidget *parent, const Names &names, const char *headline, QLabel *note = nullptr);

    QWidget *page;
    QLabel *headline;
    QLabel *typeCaption;
    QLabel *type;
    QLabel *portCaption;
    QLabel *port;
    QLabel *cardCaption;
    QLabel *card;
    QPushButton *save;
    QPushButton *setMonitor;
};
