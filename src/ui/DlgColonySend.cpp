/*
 * Shows the control cards that the group server has on record, one row per card with a tick.
 * Showing the window starts a card list request through the base class; the reply arrives in
 * EvaluateReply, and showCardList turns its text into card records, an index by id, the rows and
 * the entries of the master screen box. FCards holds the records and FCardsById holds plain
 * pointers to them, so both are replaced together. Ticks travel the other way, from a row through
 * rowChanged into the card's Selected, and FFilling shuts that path while rows are being built.
 */
#include "DlgColonySend.h"

#include "ColonyManager.h"
#include "LanguageTranslator.h"
#include "DialogControls.h"
#include "MessageText.h"
#include "SlotEdge.h"
#include "uProtocolHelper.h"
#include "uSendProtocolHelper.h"
#include "uSystemConfigHandler.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QShowEvent>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Ids are cut to this length before they are stored, so the duplicate test and the index by id
// both work on the cut form.
constexpr int CardIdLength = 14;

const char *const NoteLines[] = {"说明：",
                                 "",
                                 "1、只有通讯模式为网口或GPRS时",
                                 "，才可以加入群组。",
                                 "",
                                 "2、克隆组发送：发送时，将主屏",
                                 "幕的数据发送到组内所有屏幕上",
                                 "，使用克隆发送时，要求组内所",
                                 "有屏幕尺寸、参数均一致。发送",
                                 "前需指定主屏幕。",
                                 "",
                                 "3、常规组发送：降个字屏幕的数",
                                 "据发送到对应的屏幕上。"};

// A number field of a card record; false when it does not read.
bool readNumber(const QString &value, std::int32_t &field)
{
    // Base 10 is fixed, so "012" reads as 12. Empty text, letters or a value too large for int
    // make toInt fail, and the field then keeps what it held.
    bool ok = false;
    const int number = value.trimmed().toInt(&ok, 10);
    if (ok)
        field = number;
    return ok;
}

// One field "<tag><value>" into the card; false for a number that does not read.
bool readField(TColonyCardInfo &card, QChar tag, const QString &value)
{
    // Tags are case-sensitive: "W128" arrives as tag W with value "128" and sets Width to 128. An
    // unknown tag counts as read, so extra fields in a record raise no error.
    switch (tag.unicode()) {
    case u'A': return readNumber(value, card.IsTimingSwitchScreen);
    case u'B': return readNumber(value, card.BrightValue);
    case u'C': return readNumber(value, card.CommunicationType);
    case u'H': return readNumber(value, card.Height);
    case u'T': return readNumber(value, card.ScanSetIndex);
    case u'U': return readNumber(value, card.Capcity);
    case u'W': return readNumber(value, card.Width);
    case u'M': card.Model = value; return true;
    case u'S': card.Id = value.left(CardIdLength); return true;
    default: return true;
    }
}

} // namespace

TDlgColonySend::TDlgColonySend(QWidget *parent) : TDlgColonyRequest(parent)
{
    setObjectName(QStringLiteral("DlgColonySend"));
    setWindowTitle(QStringLiteral("集群发送管理"));
    resize(860, 480);
    chkSelectAll = Named(new QCheckBox(QStringLiteral("全选"), this), "chkSelectAll");
    optRegularSend = Named(new QRadioButton(QStringLiteral("常规组发送"), this), "optRegularSend");
    optCloneSend = Named(new QRadioButton(QStringLiteral("克隆组发送"), this), "optCloneSend");
    optOpenScreen = Named(new QRadioButton(QStringLiteral("软件开机"), this), "optOpenScreen");
    optCloseScreen = Named(new QRadioButton(QStringLiteral("软件关机"), this), "optCloseScreen");
    optTiming = Named(new QRadioButton(QStringLiteral("校时"), this), "optTiming");
    // The radio buttons share this dialog as parent, which makes Qt treat them as one exclusive
    // set.
    optRegularSend->setChecked(true);
    LabelCloneScreens = Named(new QLabel(QStringLiteral("指定主屏幕："), this), "LabelCloneScreens");
    cmbCloneScreens = Named(new QComboBox(this), "cmbCloneScreens");
    btnSendProtocol = Named(new QPushButton(QStringLiteral("执行命令"), this), "btnSendProtocol");
    ListViewCards = Named(new QTreeWidget(this), "ListViewCards");
    // The columns of the rows the list holds, as in the group window.
    TColonyManager::SetUpList(ListViewCards);
    MemoNote = Named(new QPlainTextEdit(this), "MemoNote");
    MemoNote->setReadOnly(true);
    QStringList note;
    for (const char *line : NoteLines)
        note.append(QString::fromUtf8(line));
    MemoNote->setPlainText(note.join(QLatin1Char('\n')));
    MemoNote->setMaximumWidth(220);

    auto *options = new QGridLayout;
    options->addWidget(chkSelectAll, 0, 0);
    options->addWidget(optRegularSend, 0, 1);
    options->addWidget(optCloneSend, 0, 2);
    options->addWidget(optOpenScreen, 0, 3);
    options->addWidget(optCloseScreen, 0, 4);
    options->addWidget(optTiming, 0, 5);
    options->addWidget(LabelCloneScreens, 1, 1);
    options->addWidget(cmbCloneScreens, 1, 2, 1, 2);
    options->addWidget(btnSendProtocol, 1, 5);
    auto *centre = new QHBoxLayout;
    centre->addWidget(ListViewCards, 1);
    centre->addWidget(MemoNote);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(options);
    layout->addLayout(centre, 1);

    // The cards are not written here: a changed tick raises itemChanged, and rowChanged stores it.
    connect(chkSelectAll, &QCheckBox::clicked, this, SlotEdge::Guarded(this, [this](bool checked) {
        for (int i = 0; i < ListViewCards->topLevelItemCount(); ++i)
            TColonyManager::SetChecked(ListViewCards->topLevelItem(i), checked);
    }));
    connect(ListViewCards, &QTreeWidget::itemChanged, this, SlotEdge::Guarded(this, &TDlgColonySend::rowChanged));

    TLanguageTranslator().TranslateForm(this);
}

void TDlgColonySend::showEvent(QShowEvent *event)
{
    TDlgColonyRequest::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore from minimised. Fetching
    // then would rebuild the list and lose the user's ticks.
    if (!event->spontaneous())
        StartRequest(scColonyCardList);
}

void TDlgColonySend::EvaluateReply(std::uint8_t command, const TProtocolResult &result)
{
    // A failed request leaves the cards and rows of the last list in place.
    if (result.Status != rcSuccess) {
        warn(MessageText("Comm.ConnectColonyServerFail", "连接集群服务器失败。"));
        return;
    }
    PostStatus(TSystemConfigHandler::scColonyServerConnected);
    if (command == scColonyCardList) {
        showCardList(ProtocolHelper::BytesToText(result.Payload));
    } else if (command == scColonySendData) {
        // The item R must be exactly "0" to count as success; any other text is reported as a
        // failure.
        const bool succeeded = ProtocolHelper::GetReplyItem(result.Payload, QStringLiteral("R")) == QLatin1String("0");
        warn(succeeded ? MessageText("Comm.SendColonyCommandSuccess", "执行集群命令成功。")
                       : MessageText("Comm.SendColonyCommandFail", "执行集群命令失败。"));
    }
}

void TDlgColonySend::showCardList(const QString &text)
{
    // This returns before anything is cleared, so an empty answer keeps the previous list on
    // screen.
    if (text.trimmed().isEmpty()) {
        warn(MessageText("Comm.ColonyServerNoCards", "集群服务器上还没有记录控制卡列表。"));
        return;
    }
    QStringList errors;
    TAutoFreeList<TColonyCardInfo> cards;
    ParseCardList(text, cards, errors);
    // From here until the index is cleared, FCardsById still has the pointers of the previous
    // list, so no lookup may come between these two steps.
    FCards = std::move(cards);
    FCardsById.clear();
    // Adding rows raises itemChanged; the flag makes rowChanged ignore it until the list is
    // complete.
    FFilling = true;
    ListViewCards->clear();
    cmbCloneScreens->clear();
    for (TColonyCardInfo *card : FCards) {
        FCardsById.insert(card->Id, card);
        // New cards take the state of the select-all box; ticks from the previous list are not
        // carried over.
        card->Selected = chkSelectAll->isChecked() ? 1 : 0;
        TColonyManager::AddCardRow(ListViewCards, *card, card->Selected != 0);
        cmbCloneScreens->addItem(card->Id);
    }
    FFilling = false;
    // Unreadable numbers are told in one message, after the cards are already listed.
    if (!errors.isEmpty())
        warn(errors.join(QLatin1Char('\n')));
}

void TDlgColonySend::ParseCardList(const QString &text, TAutoFreeList<TColonyCardInfo> &cards, QStringList &errors)
{
    QSet<QString> ids;
    for (const QString &record : text.split(QLatin1Char(';'))) {
        // Empty fields are dropped, so "S1,,W64" has two fields and the nothing after a final ";"
        // is skipped as a record. It also means that a field has at least one character, which
        // field.at(0) below needs.
        const QStringList fields = record.split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (fields.isEmpty())
            continue;
        auto card = std::make_unique<TColonyCardInfo>();
        for (const QString &field : fields) {
            // A bad number costs its field, not its card: for "W12x" the error names the field,
            // and Width stays as the new record had it.
            if (!readField(*card, field.at(0), field.mid(1)))
                errors.append(MessageText("Comm.ConvertError", "“%s”不是有效的数值！", {field}));
        }
        // The first record with an id wins. The test comes after the fields are read, so number
        // errors in a dropped duplicate are still reported.
        if (ids.contains(card->Id))
            continue;
        ids.insert(card->Id);
        cards.add(std::move(card));
    }
}

void TDlgColonySend::rowChanged(QTreeWidgetItem *row, int column)
{
    // Text changes in other columns raise the same signal and say nothing about the tick.
    if (FFilling || column != TColonyManager::colNumber)
        return;
    if (TColonyCardInfo *card = FindCard(row->text(TColonyManager::colDeviceId)))
        card->Selected = TColonyManager::IsChecked(row) ? 1 : 0;
}
