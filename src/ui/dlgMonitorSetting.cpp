/*
 * Edits the size, colours, scan set and signal parameters of one sign, and can read them back from
 * its control card. FResult holds the values: a user's change is written there, and showResult
 * copies them out to the controls. FCardModelInfo is the card record for the chosen model and
 * colours, against which sizes are checked. A read-back needs Set first, runs two commands on a
 * private copy of the sign and leaves the sign alone until OK passes valuesAcceptable.
 * ApplyMonitorSettings then carries accepted values into a sign, writing just those that differ.
 */
#include "dlgMonitorSetting.h"

#include "DlgScanSet.h"
#include "EasySpinEdit.h"
#include "EasySpinFloatEdit.h"
#include "LanguageHandler.h"
#include "MessageText.h"
#include "LanguageTranslator.h"
#include "NamedFile.h"
#include "RtfReader.h"
#include "SCFBinaryFile.h"
#include "SlotEdge.h"
#include "UiServices.h"
#include "uMonitorInfo.h"
#include "uProtocolHelper.h"
#include "uSystemConfigHandler.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {

constexpr int SizeStep = 8;
constexpr int SmallestSize = 8;
constexpr int NewWidth = 512;
constexpr int NewHeight = 128;
// An index in the colour mode list, counted from 0; the card records count colours from 1, so this
// mode is their colour count 3.
constexpr int FullColor = 2;
// An index in the grey list: 0 is no grey levels, 1 is 32 levels, 2 is 256.
constexpr int Grey256 = 2;

const TCardModelInfoHandler &cardModels()
{
    return TCardModelInfoHandler::Instance();
}

TSystemConfigHandler &settings()
{
    return TSystemConfigHandler::Instance();
}

// The code of the language file in use, "zh-CN" without one (the texts are then Chinese).
QString languageCode()
{
    const QString code = TLanguageHandler::Instance().GetCurrentLanguageCode();
    return code.isEmpty() ? QStringLiteral("zh-CN") : code;
}

// A note file of the config folder into the box; a missing file leaves it
// empty, one that cannot be read (or is no file to read) says why in it.
void loadNotes(QTextEdit *box, const QString &fileName)
{
    // Text and placeholder are both reset, since hasNotes looks at both: an error left from the
    // previous model would keep the box on show.
    box->clear();
    box->setPlaceholderText(QString());
    try {
        const std::optional<QByteArray> notes =
            NamedFile::ReadIfPresent(settings().GetConfigFolder() + fileName, RtfReader::MaxFileSize);
        if (notes)
            RtfReader::read(*notes, *box->document());
    } catch (...) {
        // A read that failed halfway may have put part of the text into the document. It is
        // cleared, as a placeholder shows only in an empty box.
        box->clear();
        box->setPlaceholderText(DescribeCurrentException());
    }
}

bool matches(const TCardModelInfo &record, const QString &model, int colorMode, int greyLevel)
{
    // An empty model matches nothing, not even a record that is itself empty. Modes count from 0
    // and records from 1, so colour mode 2 needs a colour count of 3.
    return !model.isEmpty() && GetCardModelName(record) == model && record.ColorCount() == colorMode + 1
           && record.GreyCode() == greyLevel;
}

// Notes, or why they cannot be read, are there to be seen.
bool hasNotes(const QTextEdit *box)
{
    return !box->document()->isEmpty() || !box->placeholderText().isEmpty();
}

QTextEdit *notesBox(QWidget *parent, const char *name)
{
    auto *box = new QTextEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setReadOnly(true);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    box->setMinimumSize(240, 120);
    return box;
}

} // namespace

MonitorSettings MonitorSettings::of(const TMonitorInfo &monitor)
{
    // A snapshot by value: editing it leaves the sign as it is. Model comes from the card
    // information, colours and grey level from the sign itself. ApplyMonitorSettings takes the
    // same snapshot to find out what has changed.
    MonitorSettings values;
    values.CardModel = monitor.ControlCardInfo().Model();
    values.Width = monitor.Width;
    values.Height = monitor.Height;
    values.ColorMode = monitor.ColorMode();
    values.GreyLevel = monitor.GreyLevel();
    values.ScanSetIndex = monitor.ScanSetIndex();
    values.Threshold = monitor.Threshold();
    values.DotFrequency = monitor.DotFrequency;
    values.LineBlanking = monitor.LineBlanking;
    values.InterlaceControl = monitor.InterlaceControl;
    values.Gamma = monitor.Gamma;
    values.AdvancedVisible = monitor.AdvancedPanelVisible != 0;
    return values;
}

TdlgMonitorSetting::TdlgMonitorSetting(QWidget *parent, bool mayCancel) : TDlgProtocolBase(parent), FMayCancel(mayCancel)
{
    setObjectName(QStringLiteral("dlgMonitorSetting"));
    setWindowTitle(QStringLiteral("屏幕参数"));
    // The order matters: the calls below use the controls made here, and the signals are connected
    // before the lists are filled, so handlers bound to currentIndexChanged already run during the
    // filling.
    buildControls();
    connectControls();

    cmbCardModel->addItems(cardModels().ModelNames());
    // Hides the panel explicitly, so that isHidden answers true before the dialog is on screen;
    // Set and btnAdvancedClick depend on that answer.
    showAdvancedPanel(false);
    fillBoardTypes();
    cmbBoardType->setCurrentIndex(cmbBoardType->count() > 0 ? 0 : -1);
    // Called by hand: the list was filled with its signals blocked and a combo box selects its
    // first item by itself, so setting index 0 again reports no change.
    scanSetChanged();

    TLanguageTranslator().TranslateForm(this);
}

// --- building --------------------------------------------------------------

void TdlgMonitorSetting::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    // The dialog takes the size its content needs, also when the advanced
    // parameters are shown or hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(buildMainArea());
    auto *advancedRow = new QHBoxLayout;
    // A tool button: as small as its arrow, where a push button would take
    // the style's width for a word.
    btnAdvanced = Named(new QToolButton(this), "btnAdvanced");
    LabelAdvanced = Named(new QLabel(this), "LabelAdvanced");
    advancedRow->addWidget(btnAdvanced);
    advancedRow->addWidget(LabelAdvanced, 1);
    layout->addLayout(advancedRow);
    auto *advancedArea = new QHBoxLayout;
    advancedArea->addWidget(buildAdvancedPanel());
    edtCardAdvancedParams = notesBox(this, "edtCardAdvancedParams");
    advancedArea->addWidget(edtCardAdvancedParams, 1);
    layout->addLayout(advancedArea);
    // Outside the button panel, which a running command disables.
    auto *statusRow = new QHBoxLayout;
    statusRow->addWidget(CommandStatusLabel(), 1);
    statusRow->addWidget(CommandStopButton(), 0, Qt::AlignTop);
    layout->addLayout(statusRow);
    layout->addWidget(buildButtonPanel());
}

QLayout *TdlgMonitorSetting::buildMainArea()
{
    auto label = [this](const char *name, const char *text) { return Named(new QLabel(QString::fromUtf8(text), this), name); };
    auto list = [this](const char *name) {
        auto *combo = Named(new QComboBox(this), name);
        // The colour list is refilled for each model, so the box has to follow its contents after
        // the first show too.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        return combo;
    };
    auto sizeEdit = [this](const char *name) {
        auto *edit = Named(new TEasySpinEdit(this), name);
        // The minimum stays 0, below the smallest size, so that a short entry can stand and be
        // refused with a message on OK. The maximum is a start value, which applySizeLimits
        // replaces with the model's own.
        edit->setRange(0, 9999);
        edit->setSingleStep(SizeStep);
        return edit;
    };
    LabelCardType = label("LabelCardType", "控制卡型号");
    cmbCardModel = list("cmbCardModel");
    LabelMonitorWidth = label("LabelMonitorWidth", "宽度");
    edtMonitorWidth = sizeEdit("edtMonitorWidth");
    LabelMonitorHeight = label("LabelMonitorHeight", "高度");
    edtMonitorHeight = sizeEdit("edtMonitorHeight");
    LabelSizeRange = Named(new QLabel(this), "LabelSizeRange");
    LabelMonitorColor = label("LabelMonitorColor", "颜色");
    cmbMonitorColorMode = list("cmbMonitorColorMode");
    LabelMonitorGray = label("LabelMonitorGray", "灰度");
    cmbMonitorColorGrayed = list("cmbMonitorColorGrayed");
    cmbMonitorColorGrayed->addItems({QStringLiteral("无灰度"), QStringLiteral("32级"), QStringLiteral("256级")});
    // The grey levels follow the colour mode in this dialog.
    LabelMonitorGray->hide();
    cmbMonitorColorGrayed->hide();
    LabelBoardType = label("LabelBoardType", "单元板类型");
    cmbBoardType = list("cmbBoardType");
    auto imageButton = [this](const char *name, QStyle::StandardPixmap icon, const char *hint) {
        auto *button = Named(new QToolButton(this), name);
        button->setIcon(style()->standardIcon(icon));
        button->setToolTip(QString::fromUtf8(hint));
        return button;
    };
    btnAddScanSetInfo = imageButton("btnAddScanSetInfo", QStyle::SP_FileDialogNewFolder, "添加扫描方式");
    btnEditScanSetInfo = imageButton("btnEditScanSetInfo", QStyle::SP_FileDialogDetailedView, "修改扫描方式");
    btnDeleteScanSetInfo = imageButton("btnDeleteScanSetInfo", QStyle::SP_TrashIcon, "删除扫描方式");
    LabelDEPrompt = label("LabelDEPrompt", "OE极性  ");
    LabelDEPromptNote = label("LabelDEPromptNote", "请调整控制卡上跳线帽");
    LabelCardParams = label("LabelCardParams", "性能参数");
    edtCardParams = notesBox(this, "edtCardParams");

    auto *grid = new QGridLayout;
    const std::pair<QLabel *, QWidget *> rows[] = {
        {LabelCardType, cmbCardModel},         {LabelMonitorWidth, edtMonitorWidth},
        {LabelMonitorHeight, edtMonitorHeight}, {nullptr, LabelSizeRange},
        {LabelMonitorColor, cmbMonitorColorMode}, {LabelMonitorGray, cmbMonitorColorGrayed},
    };
    int row = 0;
    // A row without a caption leaves the first column empty, which puts the size range right under
    // the size edits.
    for (const auto &[caption, control] : rows) {
        if (caption)
            grid->addWidget(caption, row, 0);
        grid->addWidget(control, row, 1);
        ++row;
    }
    auto *boardRow = new QHBoxLayout;
    boardRow->addWidget(cmbBoardType, 1);
    boardRow->addWidget(btnAddScanSetInfo);
    boardRow->addWidget(btnEditScanSetInfo);
    boardRow->addWidget(btnDeleteScanSetInfo);
    grid->addWidget(LabelBoardType, row, 0);
    grid->addLayout(boardRow, row++, 1);
    grid->addWidget(LabelDEPrompt, row, 0);
    grid->addWidget(LabelDEPromptNote, row++, 1);
    // An empty row below the last one takes the spare height. Six rows come from the table and two
    // from the lines above, so this is row 8.
    grid->setRowStretch(row, 1);
    grid->addWidget(LabelCardParams, 0, 2);
    // The notes start under their caption in row 1 and span `row` rows, here 8, so they reach down
    // through the stretching row 8. A row added above lengthens the span with it.
    grid->addWidget(edtCardParams, 1, 2, row, 1);
    grid->setColumnStretch(2, 1);
    return grid;
}

QWidget *TdlgMonitorSetting::buildAdvancedPanel()
{
    PanelAdvancedParams = Named(new QWidget(this), "PanelAdvancedParams");
    auto *grid = new QGridLayout(PanelAdvancedParams);
    grid->setContentsMargins(0, 0, 0, 0);
    auto edit = [this, grid](const char *labelName, const char *caption, QWidget *control) {
        auto *label = Named(new QLabel(QString::fromUtf8(caption), PanelAdvancedParams), labelName);
        // Appends below what is there. Qt counts one row in an empty grid, so the first pair lands
        // in row 1, and the order of the calls below is the order on screen.
        const int row = grid->rowCount();
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1);
        return label;
    };
    auto spin = [this](const char *name, int minimum, int maximum, int value) {
        auto *control = Named(new TEasySpinEdit(PanelAdvancedParams), name);
        control->setRange(minimum, maximum);
        // After the range, because a spin box forces its value into the range it has at that
        // moment. These values are shown until Set brings the sign's own.
        control->setValue(value);
        return control;
    };
    edtThreshold = spin("edtThreshold", 0, 255, 32);
    edtDotFrequency = spin("edtDotFrequency", 0, 23, 1);
    edtLineBlanking = spin("edtLineBlanking", 0, 255, 20);
    edtInterlaceControl = spin("edtInterlaceControl", -3, 3, 0);
    edtGammaReviseValue = Named(new TEasySpinFloatEdit(PanelAdvancedParams), "edtGammaReviseValue");
    // Bounds what can be typed or shown. FResult keeps the sign's value as it came until the user
    // edits it, so valuesAcceptable still checks gamma on its own.
    edtGammaReviseValue->setRange(1.0, 4.0);
    edtGammaReviseValue->setSingleStep(0.1);
    LabelThreshold = edit("LabelThreshold", "阀值", edtThreshold);
    LabelDotFrequency = edit("LabelDotFrequency", "点频", edtDotFrequency);
    LabelLineBlanking = edit("LabelLineBlanking", "行消隐", edtLineBlanking);
    LabelInterlaceControl = edit("LabelInterlaceControl", "行调整", edtInterlaceControl);
    LabelGammaReviseValue = edit("LabelGammaReviseValue", "伽马校正", edtGammaReviseValue);
    return PanelAdvancedParams;
}

QWidget *TdlgMonitorSetting::buildButtonPanel()
{
    PanelButtons = Named(new QWidget(this), "PanelButtons");
    auto *row = new QHBoxLayout(PanelButtons);
    row->setContentsMargins(0, 0, 0, 0);
    btnReadParams = Named(new QPushButton(QStringLiteral("参数回读"), PanelButtons), "btnReadParams");
    btnOK = Named(new QPushButton(QStringLiteral("确定"), PanelButtons), "btnOK");
    btnOK->setDefault(true);
    row->addWidget(btnReadParams);
    row->addStretch(1);
    row->addWidget(btnOK);
    return PanelButtons;
}

void TdlgMonitorSetting::connectControls()
{
    // Only the user's own changes reach the values: Qt also reports the
    // changes that filling the controls makes.
    connect(cmbCardModel, &QComboBox::activated, this, SlotEdge::Guarded(this, &TdlgMonitorSetting::cardModelChanged));
    connect(cmbMonitorColorMode, &QComboBox::activated, this,
            SlotEdge::Guarded(this, &TdlgMonitorSetting::colorModeChanged));
    connect(cmbMonitorColorGrayed, &QComboBox::activated, this,
            SlotEdge::Guarded(this, &TdlgMonitorSetting::colorModeChanged));
    connect(edtMonitorWidth, &TEasySpinEdit::valueEdited, this,
            SlotEdge::Guarded(this, [this](int value) { FResult.Width = value; }));
    connect(edtMonitorHeight, &TEasySpinEdit::valueEdited, this,
            SlotEdge::Guarded(this, [this](int value) { FResult.Height = value; }));
    // Rounding waits until the edit is finished. While 128 is being typed the value passes through
    // 12, which rounding at once would turn into 8.
    connect(edtMonitorWidth, &QSpinBox::editingFinished, this,
            SlotEdge::Guarded(this, [this] { sizeEditLeft(edtMonitorWidth, &MonitorSettings::Width); }));
    connect(edtMonitorHeight, &QSpinBox::editingFinished, this,
            SlotEdge::Guarded(this, [this] { sizeEditLeft(edtMonitorHeight, &MonitorSettings::Height); }));
    // Two signals with two tasks: this one also comes when code moves the selection and only
    // refreshes the delete button, while `activated` comes for the user's choice alone and stores
    // it.
    connect(cmbBoardType, &QComboBox::currentIndexChanged, this,
            SlotEdge::Guarded(this, &TdlgMonitorSetting::scanSetChanged));
    connect(cmbBoardType, &QComboBox::activated, this,
            SlotEdge::Guarded(this, [this](int index) { FResult.ScanSetIndex = index; }));
    connect(btnAddScanSetInfo, &QToolButton::clicked, this,
            SlotEdge::Guarded(this, &TdlgMonitorSetting::btnAddScanSetInfoClick));
    connect(btnEditScanSetInfo, &QToolButton::clicked, this,
            SlotEdge::Guarded(this, &TdlgMonitorSetting::btnEditScanSetInfoClick));
    connect(btnDeleteScanSetInfo, &QToolButton::clicked, this,
            SlotEdge::Guarded(this, &TdlgMonitorSetting::btnDeleteScanSetInfoClick));
    const std::pair<TEasySpinEdit *, int MonitorSettings::*> advanced[] = {
        {edtThreshold, &MonitorSettings::Threshold},
        {edtDotFrequency, &MonitorSettings::DotFrequency},
        {edtLineBlanking, &MonitorSettings::LineBlanking},
        {edtInterlaceControl, &MonitorSettings::InterlaceControl},
    };
    for (const auto &[edit, field] : advanced) {
        // A plain variable, since a lambda may not capture a structured binding before C++20. It
        // is captured by value: the table it comes from is gone when the function returns.
        int MonitorSettings::*target = field;
        connect(edit, &TEasySpinEdit::valueEdited, this,
                SlotEdge::Guarded(this, [this, target](int value) { FResult.*target = value; }));
    }
    connect(edtGammaReviseValue, &TEasySpinFloatEdit::valueEdited, this,
            SlotEdge::Guarded(this, [this](double value) { FResult.Gamma = float(value); }));
    connect(btnAdvanced, &QPushButton::clicked, this, SlotEdge::Guarded(this, &TdlgMonitorSetting::btnAdvancedClick));
    connect(btnReadParams, &QPushButton::clicked, this,
            SlotEdge::Guarded(this, &TdlgMonitorSetting::btnReadParamsClick));
    // Goes to QDialog::accept, which calls the virtual `done`, so the checks there run for this
    // button as for other ways of accepting.
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

// --- filling -----------------------------------------------------------------

TdlgMonitorSetting::~TdlgMonitorSetting() = default;

void TdlgMonitorSetting::Set(TMonitorInfo &monitor)
{
    // Kept as a pointer and not owned: the sign must live as long as the dialog can read back or
    // be accepted.
    FMonitor = &monitor;
    FResult = MonitorSettings::of(monitor);
    // An index outside the list falls back to the first scan set, or to -1 when the list is empty,
    // which OK then refuses.
    if (FResult.ScanSetIndex < 0 || FResult.ScanSetIndex >= cmbBoardType->count())
        FResult.ScanSetIndex = cmbBoardType->count() > 0 ? 0 : -1;
    showResult();
    // Equal here means that the two disagree: wanted visible while hidden, or wanted hidden while
    // shown. Only then is there something to switch.
    if (FResult.AdvancedVisible == PanelAdvancedParams->isHidden())
        showAdvancedPanel(FResult.AdvancedVisible);
}

void TdlgMonitorSetting::showResult()
{
    // The model goes first because it refills the colour list, in which the next call selects.
    showModel(FResult.CardModel);
    showColors(FResult.ColorMode, FResult.GreyLevel);
    FCardModelInfo = cardModels().FindCardModel(FResult.CardModel, FResult.ColorMode + 1, FResult.GreyLevel);
    // Before the sizes are set: a spin box cuts a value down to its maximum, so with a limit of
    // 512 left from another model a width of 1024 would show as 512.
    applySizeLimits();
    edtMonitorWidth->setValue(FResult.Width);
    edtMonitorHeight->setValue(FResult.Height);
    cmbBoardType->setCurrentIndex(FResult.ScanSetIndex);
    edtThreshold->setValue(FResult.Threshold);
    edtDotFrequency->setValue(FResult.DotFrequency);
    edtLineBlanking->setValue(FResult.LineBlanking);
    edtInterlaceControl->setValue(FResult.InterlaceControl);
    edtGammaReviseValue->setValue(FResult.Gamma);
}

void TdlgMonitorSetting::showModel(const QString &model)
{
    cmbCardModel->setCurrentIndex(cmbCardModel->findText(model, Qt::MatchExactly));
    QStringList colorModes;
    cardModels().GetColorModeList(model, colorModes);
    // Clearing loses the selection, so callers follow up with showColors.
    cmbMonitorColorMode->clear();
    cmbMonitorColorMode->addItems(colorModes);
    loadModelNotes();
}

void TdlgMonitorSetting::showColors(int colorMode, int greyLevel)
{
    // A value beyond the list shows as no selection and is kept in FResult. With two colour modes
    // listed, mode 2 gives -1.
    cmbMonitorColorMode->setCurrentIndex(colorMode < cmbMonitorColorMode->count() ? colorMode : -1);
    cmbMonitorColorGrayed->setCurrentIndex(greyLevel < cmbMonitorColorGrayed->count() ? greyLevel : -1);
}

// A box without notes (no card ships any) is left out rather than shown empty.
void TdlgMonitorSetting::loadModelNotes()
{
    const QString model = cmbCardModel->currentText();
    if (model.isEmpty()) {
        edtCardParams->clear();
        edtCardParams->setPlaceholderText(QString());
    } else {
        loadNotes(edtCardParams, model + QLatin1Char('_') + languageCode() + QStringLiteral(".rtf"));
    }
    // Asked after loading, because a file that could not be read also counts as something to show.
    const bool shown = hasNotes(edtCardParams);
    LabelCardParams->setVisible(shown);
    edtCardParams->setVisible(shown);
}

void TdlgMonitorSetting::applySizeLimits()
{
    // A sign whose colours match no record still shows the limits of its model.
    TCardModelInfo limits = FCardModelInfo;
    // The fallback goes into the local copy only. FCardModelInfo stays unmatched, and
    // valuesAcceptable relies on that to tell that the colours have no record.
    if (GetCardModelName(limits).isEmpty())
        cardModels().FindCardModelByName(FResult.CardModel, limits);
    // A record without a limit, 0 or less, leaves the edit at the general bound of 9999.
    edtMonitorWidth->setMaximum(limits.MaxWidth() > 0 ? limits.MaxWidth() : 9999);
    edtMonitorHeight->setMaximum(limits.MaxHeight() > 0 ? limits.MaxHeight() : 9999);
    LabelSizeRange->setText(GetCardModelName(limits).isEmpty() ? QString() : sizeRangeText(limits));
}

QString TdlgMonitorSetting::sizeRangeText(const TCardModelInfo &limits) const
{
    return formText("Messages.SizeRange", "宽度%d到%d，高度%d到%d，均为%d的倍数，总点数不超过%d。",
                    {SmallestSize, limits.MaxWidth(), SmallestSize, limits.MaxHeight(), SizeStep, limits.MaxPixels()});
}

void TdlgMonitorSetting::findRecordOrFirst()
{
    FCardModelInfo = TCardModelInfo();
    // The answer is checked with `matches` before it is used, so only a record of this very model,
    // colour count and grey level is taken.
    const TCardModelInfo exact =
        cardModels().FindCardModel(FResult.CardModel, FResult.ColorMode + 1, FResult.GreyLevel);
    if (matches(exact, FResult.CardModel, FResult.ColorMode, FResult.GreyLevel)) {
        FCardModelInfo = exact;
        return;
    }
    // No exact record: the first one of the model decides, and the colours in FResult follow it. A
    // colour count of 3 becomes mode 2, and a count of 0 is held at mode 0. For an unknown model
    // the colours stay as they were.
    if (cardModels().FindCardModelByName(FResult.CardModel, FCardModelInfo)) {
        FResult.ColorMode = std::max(0, int(FCardModelInfo.ColorCount()) - 1);
        FResult.GreyLevel = FCardModelInfo.GreyCode();
    }
}

// A scan set read from a card and not stored yet comes last, under the name
// it will be stored with on OK.
void TdlgMonitorSetting::fillBoardTypes()
{
    QStringList captions;
    settings().GetScanSetCaptions(captions);
    if (FNewScanSet)
        captions.append(settings().UniqueScanSetName());
    // The refill would otherwise report selections nobody made. Since nothing is reported, the
    // caller has to select the wanted item and bring the delete button up to date afterwards.
    const QSignalBlocker blocker(cmbBoardType);
    cmbBoardType->clear();
    cmbBoardType->addItems(captions);
}

bool TdlgMonitorSetting::newScanSetChosen() const
{
    // The card's own set sits one past the stored ones: with 5 stored sets at 0 to 4 its index is
    // 5. The test holds only while the store keeps the size it had when the list was filled.
    return FNewScanSet && FResult.ScanSetIndex == int(settings().ScanSets().size());
}

// --- the user's changes --------------------------------------------------------

void TdlgMonitorSetting::cardModelChanged()
{
    FResult.CardModel = cmbCardModel->currentText();
    // Refills the colour list before the colours are chosen; showColors further down needs the new
    // list.
    showModel(FResult.CardModel);
    // Starts the search at the lowest colours. A model that has just a record with colour count 3
    // and grey code 2 fails the exact search, and findRecordOrFirst moves the result to mode 2 and
    // grey level 2.
    FResult.ColorMode = 0;
    FResult.GreyLevel = 0;
    findRecordOrFirst();
    showColors(FResult.ColorMode, FResult.GreyLevel);
    fitSizesToModel();
}

void TdlgMonitorSetting::colorModeChanged()
{
    // The grey levels are derived first, so that the record searched for is
    // the one of the colours chosen (full colour on a model whose full-colour
    // records all have grey levels is found, not replaced by its first record).
    FResult.ColorMode = std::max(0, cmbMonitorColorMode->currentIndex());
    // Choosing list entry 2 gives colour mode 2 with grey level 2, and the search then asks for
    // colour count 3. The other modes go without grey levels. An empty selection, -1, has already
    // become mode 0.
    FResult.GreyLevel = FResult.ColorMode == FullColor ? Grey256 : 0;
    findRecordOrFirst();
    showColors(FResult.ColorMode, FResult.GreyLevel);
    fitSizesToModel();
}

// After the user changed the model or colours: the sizes within the new limits.
void TdlgMonitorSetting::fitSizesToModel()
{
    // First, because the maximums read below are the ones this call sets. A width of 1024 then
    // becomes 512 on a model that allows 512, and a smaller one stays.
    applySizeLimits();
    FResult.Width = FResult.Width == 0 ? NewWidth : std::min(FResult.Width, edtMonitorWidth->maximum());
    FResult.Height = FResult.Height == 0 ? NewHeight : std::min(FResult.Height, edtMonitorHeight->maximum());
    edtMonitorWidth->setValue(FResult.Width);
    edtMonitorHeight->setValue(FResult.Height);
}

void TdlgMonitorSetting::sizeEditLeft(TEasySpinEdit *edit, int MonitorSettings::*field)
{
    // Integer division rounds down: 130 / 8 * 8 is 128. An entry of 5 would give 0 and is left
    // alone by the test below.
    const int rounded = edit->value() / SizeStep * SizeStep;
    // Below the smallest size the value stays as typed, so that OK can say
    // why it is refused instead of a 0 the user never typed.
    if (rounded == edit->value() || rounded < SmallestSize)
        return;
    edit->setValue(rounded);
    // Stored directly, as a value set by code is not reported as a user's edit.
    FResult.*field = rounded;
}

void TdlgMonitorSetting::scanSetChanged()
{
    const int index = cmbBoardType->currentIndex();
    const QList<TScanSetInfo> &scanSets = settings().ScanSets();
    // The bounds leave out both an empty selection and the card's set that is not stored yet,
    // which comes after the last stored one.
    btnDeleteScanSetInfo->setEnabled(index >= 0 && index < scanSets.size() && !scanSets.at(index).DefaultTemplate);
}

void TdlgMonitorSetting::btnAddScanSetInfoClick()
{
    if (cmbBoardType->currentIndex() < 0)
        return;
    TDlgScanSet dialog(this, -1);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The list is built anew rather than extended: a card's set waiting at the end has to move
    // behind the one just stored. The new set is then the last stored one, at size - 1.
    fillBoardTypes();
    FResult.ScanSetIndex = int(settings().ScanSets().size()) - 1;
    cmbBoardType->setCurrentIndex(FResult.ScanSetIndex);
    // Needed even after the selection above, which reports nothing if the refilled list already
    // stands on that index.
    scanSetChanged();
}

void TdlgMonitorSetting::btnEditScanSetInfoClick()
{
    const int index = cmbBoardType->currentIndex();
    if (index < 0)
        return;
    if (index >= settings().ScanSets().size())
        return; // the card's set, not stored yet
    TDlgScanSet dialog(this, index);
    // The index is checked again because the store may have changed while the dialog ran its own
    // event loop.
    if (dialog.exec() != QDialog::Accepted || index >= settings().ScanSets().size())
        return;
    // Only the caption is replaced, so the selection and the indexes of the other sets stay.
    cmbBoardType->setItemText(index, settings().GetScanSetCaption(settings().ScanSets().at(index)));
}

void TdlgMonitorSetting::btnDeleteScanSetInfoClick()
{
    const int index = cmbBoardType->currentIndex();
    if (index < 0 || index >= settings().ScanSets().size())
        return;
    const QString question = MessageText("Comm.ConfDeleteScanSetNamed", "确认要删除单元板类型“%s”吗？",
                                         {cmbBoardType->currentText()});
    if (UiServices::instance().askYesNo(this, question, windowTitle(), false) != UiServices::Yes)
        return;
    // A copy, not a reference into the store's list, which the deletion changes.
    const TScanSetInfo scanSet = settings().ScanSets().at(index);
    // The item leaves the list only after the store has dropped the set, so list and store keep
    // the same indexes when saving fails.
    if (scanSet.DefaultTemplate || !SaveScanSet(this, scanSet, index, TSystemConfigHandler::ssmDelete))
        return;
    cmbBoardType->removeItem(index);
    // The neighbour takes the selection: the next set when the first went,
    // else the one before.
    FResult.ScanSetIndex = index == 0 ? std::min(0, cmbBoardType->count() - 1) : index - 1;
    // After item 3 goes, item 2 is selected. After item 0 goes it is the new item 0, or -1 if the
    // list is now empty.
    cmbBoardType->setCurrentIndex(FResult.ScanSetIndex);
    scanSetChanged();
}

void TdlgMonitorSetting::btnAdvancedClick()
{
    // isHidden tells what was asked of the panel itself, whether or not the dialog is on screen,
    // so the opposite state is the one to switch to.
    FResult.AdvancedVisible = PanelAdvancedParams->isHidden();
    showAdvancedPanel(FResult.AdvancedVisible);
}

void TdlgMonitorSetting::showAdvancedPanel(bool visible)
{
    PanelAdvancedParams->setVisible(visible);
    // The notes box needs both an open panel and something to show; showEvent calls this again
    // once the notes are loaded.
    edtCardAdvancedParams->setVisible(visible && hasNotes(edtCardAdvancedParams));
    btnAdvanced->setText(visible ? QStringLiteral("︽") : QStringLiteral("︾"));
    // One key for each state: a language file can then say both.
    LabelAdvanced->setText(visible ? formText("LabelAdvanced.Caption1", "收起高级参数")
                                   : formText("LabelAdvanced.Caption", "展开高级参数"));
}

// --- read-back -----------------------------------------------------------------

// The card's values go into a copy of the sign and from there into the
// dialog; the sign, the settings store and the connection take them only on
// OK, so a dialog left without OK has changed nothing.
void TdlgMonitorSetting::btnReadParamsClick()
{
    if (!FMonitor || !Ready())
        return;
    // A fresh copy for each attempt, so nothing remains of one that failed. It is a member because
    // `args` points into it and the replies are written to it after this function has returned.
    FWorkingCopy = std::make_unique<TMonitorInfo>();
    FWorkingCopy->Assign(*FMonitor);
    TCommunicationParameter &connection = FWorkingCopy->CommunicationParameter();
    SendProtocolArgs args;
    args.Kind = connection.CommunicationType();
    switch (args.Kind) {
    case TProtocolType::Udp:
    case TProtocolType::DirectUdp: args.Parameters = &connection.NetWorkParameter(); break;
    case TProtocolType::Gprs: args.Parameters = &connection.GprsParameter(); break;
    default: args.Parameters = &connection.SerialPortParameter(); break;
    }
    // The first of two commands. When it succeeds, EvaluateReply starts the reading of the screen
    // parameters on the same copy.
    StartCommand(scTestConnection, FWorkingCopy.get(), args);
}

bool TdlgMonitorSetting::ReadReply(std::uint8_t command, const TProtocolResult &result)
{
    if (command == scTestConnection) {
        TControlCardInfo card;
        card.ParseReplyText(ProtocolHelper::BytesToText(result.Payload));
        // The card information goes into the copy. The sign gets it in takeReadBack.
        FWorkingCopy->ControlCardInfo().Assign(card);
    } else if (command == scReadScreenParams) {
        // The group-card flag only adds a bit when the file is written.
        SCFBinaryFile file(*FWorkingCopy, false);
        // Set before loading, so that the card's scan set is held by `file` and can be compared
        // with the stored ones first.
        file.KeepScanSetApart = true;
        file.LoadFromBytes(result.Payload);
        // A set the program already has is taken by its index, and one left from an earlier
        // read-back is dropped. An unknown set is kept in FNewScanSet, and EvaluateReply then
        // selects it as the last item.
        const int stored = settings().IndexOfScanSet(file.ReadScanSet());
        if (stored >= 0)
            FNewScanSet.reset();
        else
            FNewScanSet = file.ReadScanSet();
        if (stored >= 0)
            FWorkingCopy->SetScanSetIndex(stored);
    }
    return true;
}

std::optional<int> TdlgMonitorSetting::ReplyStatus(std::uint8_t command, bool succeeded) const
{
    if (!succeeded)
        return TSystemConfigHandler::scCommandFailed;
    if (command == scReadScreenParams)
        return TSystemConfigHandler::scParametersRead;
    // A successful connection test has no status of its own here, as the reading of the parameters
    // follows at once.
    return std::nullopt;
}

bool TdlgMonitorSetting::EvaluateReply(std::uint8_t command, const TProtocolResult &result, bool succeeded)
{
    if (!succeeded) {
        // A transport that could not be opened says why (a serial port the
        // user may not use, for one).
        if (result.Status != rcSuccess && !result.ErrorText.isEmpty())
            warn(MessageText("Comm.ProtocolFailReason", "操作失败：%s", {result.ErrorText}));
        return false;
    }
    // The test only opens the sequence: the controls stay as they are until the second command has
    // succeeded.
    if (command == scTestConnection) {
        StartCommand(scReadScreenParams, *FWorkingCopy);
        return false;
    }
    // From here the copy is a finished read-back. takeReadBack uses this pointer alone, so a
    // read-back that broke off never reaches the sign.
    FReadBack = std::move(FWorkingCopy);
    FTakeCardAddress = askToTakeCardAddress(*FReadBack);
    // Before showResult, which selects by index: the card's set may just have been added to the
    // list or dropped from it.
    fillBoardTypes();
    // Whether the panel is open is the user's choice in this dialog, so it survives the
    // replacement of all other values.
    const bool advancedVisible = FResult.AdvancedVisible;
    FResult = MonitorSettings::of(*FReadBack);
    FResult.AdvancedVisible = advancedVisible;
    // The card's set not stored yet: the last item, which it becomes on OK.
    if (FNewScanSet)
        FResult.ScanSetIndex = int(settings().ScanSets().size());
    showResult();
    // By hand, since the blocked refill may have changed the set under an index that stays the
    // same.
    scanSetChanged();
    return false;
}

// The card keeps its own network address, which a send then uses when the
// sign takes it: the user decides when it is not where the card was reached.
bool TdlgMonitorSetting::askToTakeCardAddress(const TMonitorInfo &readBack)
{
    const TCommunicationParameter &connection = FMonitor->CommunicationParameter();
    const TNetWorkParameterInfo &reached = connection.NetWorkParameter();
    const TNetWorkParameterInfo &reported = readBack.CommunicationParameter().NetWorkParameter();
    const bool onNetwork = connection.CommunicationType() == TProtocolType::Udp
                           || connection.CommunicationType() == TProtocolType::DirectUdp;
    // No question for a sign that is not reached over the network, nor when address and port both
    // agree. A different port alone is enough to ask.
    if (!onNetwork || (reported.Ip() == reached.Ip() && reported.Port() == reached.Port()))
        return true;
    const auto place = [](const TNetWorkParameterInfo &network) {
        return QStringLiteral("%1:%2").arg(network.Ip()).arg(network.Port());
    };
    const QString question = MessageText(
        "Comm.TakeCardAddress",
        "控制卡报告的网络地址是%s，而本次是通过%s连接到它的。以后发送时使用控制卡报告的地址吗？",
        {place(reported), place(reached)});
    return UiServices::instance().askYesNo(this, question, windowTitle(), false) == UiServices::Yes;
}

// On OK: what the read-back brought that the owner does not take from Result.
void TdlgMonitorSetting::takeReadBack()
{
    // First, while the store still has the size that the test compares with. Adding the set gives
    // its real index, which replaces the provisional one in FResult. If the user chose another
    // set, the card's is discarded unstored.
    if (newScanSetChosen())
        FResult.ScanSetIndex = settings().AddScanSetWithUniqueName(*FNewScanSet);
    FNewScanSet.reset();
    if (!FReadBack)
        return;
    // Card information and network address are not part of MonitorSettings, so they are written
    // here. The other values reach the sign through the result.
    FMonitor->ControlCardInfo().Assign(FReadBack->ControlCardInfo());
    if (FTakeCardAddress)
        FMonitor->CommunicationParameter().NetWorkParameter().Assign(
            FReadBack->CommunicationParameter().NetWorkParameter());
    FReadBack.reset();
}

void TdlgMonitorSetting::SetControlsEnabled(bool enabled)
{
    // Direct children suffice, because Qt passes the disabled state down to the widgets inside
    // them. Nested controls keep their own setting for when the parent is enabled again.
    for (QWidget *control : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        control->setEnabled(enabled);
    // A built-in scan set stays undeletable whatever enabled the controls.
    if (enabled)
        scanSetChanged();
}

// --- showing and closing ---------------------------------------------------------

void TdlgMonitorSetting::showEvent(QShowEvent *event)
{
    TDlgProtocolBase::showEvent(event);
    // Runs once. Spontaneous events come from the window system, for instance when a minimised
    // window returns, and must not reset what the user has entered.
    if (event->spontaneous() || FShown)
        return;
    // A new sign of no size starts at a common one.
    if (FResult.Width == 0)
        FResult.Width = NewWidth;
    if (FResult.Height == 0)
        FResult.Height = NewHeight;
    edtMonitorWidth->setValue(FResult.Width);
    edtMonitorHeight->setValue(FResult.Height);
    if (cmbCardModel->currentIndex() < 0 && cmbCardModel->count() > 0) {
        cmbCardModel->setCurrentIndex(0);
        // A selection made by code does not send `activated`, so the handler is called directly to
        // bring FResult, the colours and the limits in line with the first model.
        cardModelChanged();
    }
    loadModelNotes();
    // From now on `done` acts; before this it ignores calls.
    FShown = true;
    loadNotes(edtCardAdvancedParams, QStringLiteral("parms_") + languageCode() + QStringLiteral(".rtf"));
    // The same state again, now that the notes are loaded and can appear beside an open panel.
    showAdvancedPanel(!PanelAdvancedParams->isHidden());
}

void TdlgMonitorSetting::done(int result)
{
    if (!FShown)
        return;
    // A close while the card is asked stops the asking; the dialog then
    // closes only if it may.
    if (!Idle()) {
        // With leaving allowed, closing during a command ends as a rejection even if it was asked
        // as an OK. Otherwise only the command is cancelled and the dialog stays open, to be
        // closed by a further attempt.
        if (FMayCancel)
            TDlgProtocolBase::done(Rejected);
        else
            CancelCommand();
        return;
    }
    if (result != Accepted && !FMayCancel)
        return;
    if (result == Accepted && !valuesAcceptable())
        return;
    // After the checks and before the base closes the dialog, so a refused OK stores no scan set
    // and leaves the sign unchanged.
    if (result == Accepted)
        takeReadBack();
    TDlgProtocolBase::done(result);
}

bool TdlgMonitorSetting::valuesAcceptable()
{
    QString invalidSize = formText("Messages.InvalidMonitorSize", "无效屏幕大小！");
    // The range goes on a second line and is left out when no record gave any limits.
    if (!LabelSizeRange->text().isEmpty())
        invalidSize += QLatin1Char('\n') + LabelSizeRange->text();
    // Checked before rounding: 7 is refused, not turned into 0, and whatever passes still has at
    // least 8 afterwards.
    if (FResult.Width < SmallestSize || FResult.Height < SmallestSize) {
        warn(invalidSize);
        return false;
    }
    // Rounded here as well, for sizes that came from the sign or the card and were never edited:
    // 515 becomes 512.
    FResult.Width = FResult.Width / SizeStep * SizeStep;
    FResult.Height = FResult.Height / SizeStep * SizeStep;
    edtMonitorWidth->setValue(FResult.Width);
    edtMonitorHeight->setValue(FResult.Height);
    // Each side within its own limit too: the edits cannot show a larger one.
    const qint64 pixels = qint64(FResult.Width) * FResult.Height;
    if (pixels > FCardModelInfo.MaxPixels() || FResult.Width > FCardModelInfo.MaxWidth()
        || FResult.Height > FCardModelInfo.MaxHeight()) {
        warn(invalidSize);
        return false;
    }
    if (!matches(FCardModelInfo, FResult.CardModel, FResult.ColorMode, FResult.GreyLevel))
        return false;
    // An index outside the stored sets passes in one case only: it is the card's own set, which
    // takeReadBack stores right after these checks.
    if ((FResult.ScanSetIndex < 0 || FResult.ScanSetIndex >= settings().ScanSets().size()) && !newScanSetChosen()) {
        warn(formText("Messages.SelectScanSet", "请选择单元板类型！"));
        return false;
    }
    if (!PanelAdvancedParams->isHidden() && !IsGammaValueValid(FResult.Gamma)) {
        warn(formText("Messages.InvalidGammaReviseValue", "无效伽马校正值！"));
        return false;
    }
    return true;
}

QString TdlgMonitorSetting::formText(const char *key, const char *defaultText, const QVariantList &args) const
{
    // A control's caption is shown as the file has it, blanks and all.
    if (!QLatin1String(key).startsWith(QLatin1String("Messages.")))
        return CaptionText("TdlgMonitorSetting", key, defaultText);
    return SectionText("TdlgMonitorSetting", key, defaultText, args);
}

void TdlgMonitorSetting::warn(const QString &text)
{
    UiServices::instance().showMessage(this, UiServices::Icon::Warning, text, windowTitle());
}

// --- the owner's side ---------------------------------------------------------------

void ApplyMonitorSettings(const MonitorSettings &values, TMonitorInfo &monitor)
{
    // The sign's present values are the baseline, and a setter is called only where the new value
    // differs. A sign given its own values back is left untouched.
    const MonitorSettings old = MonitorSettings::of(monitor);
    if (values.Width != old.Width)
        monitor.Width = values.Width;
    if (values.Height != old.Height)
        monitor.Height = values.Height;
    if (values.ColorMode != old.ColorMode)
        monitor.SetColorMode(std::uint8_t(values.ColorMode));
    if (values.GreyLevel != old.GreyLevel)
        monitor.SetGreyLevel(std::uint8_t(values.GreyLevel));
    // The card facts follow the model and colours chosen; what a card
    // reported stays while they are left as they were.
    if (values.CardModel != old.CardModel || values.ColorMode != old.ColorMode || values.GreyLevel != old.GreyLevel) {
        TControlCardInfo &card = monitor.ControlCardInfo();
        card.SetModel(values.CardModel);
        // Back to counting from 1: colour mode 2 is stored as colour count 3.
        card.SetColorCount(values.ColorMode + 1);
        card.SetGreyLevel(values.GreyLevel);
    }
    if (values.ScanSetIndex != old.ScanSetIndex)
        monitor.SetScanSetIndex(values.ScanSetIndex);
    if (values.Threshold != old.Threshold)
        monitor.SetThreshold(values.Threshold);
    if (values.DotFrequency != old.DotFrequency)
        monitor.DotFrequency = values.DotFrequency;
    if (values.LineBlanking != old.LineBlanking)
        monitor.LineBlanking = values.LineBlanking;
    if (values.InterlaceControl != old.InterlaceControl)
        monitor.InterlaceControl = values.InterlaceControl;
    // An exact comparison works here: a gamma the user never edited is still the very float copied
    // from the sign.
    if (values.Gamma != old.Gamma)
        monitor.Gamma = values.Gamma;
}
