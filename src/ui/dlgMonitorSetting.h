#pragma once

#include "DlgProtocolBase.h"
#include "uCardModelInfo.h"
#include "uScanSetInfo.h"

#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QTextEdit;
class QToolButton;
class TEasySpinEdit;
class TEasySpinFloatEdit;

// What the sign-parameter dialog edits, as its owner takes it after OK.
struct MonitorSettings
{
    QString CardModel;
    int Width = 0;
    int Height = 0;
    int ColorMode = 0; // 0 single, 1 double, 2 full colour
    int GreyLevel = 0; // 0 none, 1 = 32 levels, 2 = 256 levels
    int ScanSetIndex = -1;
    int Threshold = 0;
    int DotFrequency = 0;
    int LineBlanking = 0;
    int InterlaceControl = 0;
    float Gamma = 0;
    bool AdvancedVisible = false;

    static MonitorSettings of(const TMonitorInfo &monitor);
};

// Edits the parameters of one sign: card model, size, colours, scan set and
// the advanced timing values; manages the scan sets of the settings store and
// reads the parameters back from the card.
//
// The dialog never writes the sign while the user edits: it keeps the values
// it was handed (Result) and changes one only when the user changes its
// control, so a control that cannot show a stored value (a gamma between its
// steps, a value beyond an edit's limits) does not alter it. The owner reads
// Result after OK. A read-back fills the dialog from a copy of the sign; on
// OK the sign takes the card's facts (and its network address, when the user
// agreed), and the card's scan set is stored then.
class TdlgMonitorSetting : public TDlgProtocolBase
{
    Q_OBJECT

public:
    // `mayCancel` false: the dialog closes only with OK (the first display of
    // an empty project).
    TdlgMonitorSetting(QWidget *parent, bool mayCancel);
    ~TdlgMonitorSetting() override;

    // Fills the dialog from the sign; the sign is kept for the read-back.
    void Set(TMonitorInfo &monitor) override;
    const MonitorSettings &Result() const { return FResult; }
    // The card-model record of the chosen model and colours (after OK, an
    // exact match); while no record has those colours, the model's first.
    const TCardModelInfo &CardModelInfo() const { return FCardModelInfo; }
    // False until the dialog is on screen and while a read-back runs.
    bool Ready() const { return FShown && Idle(); }

    // Refused without OK when the dialog may not be cancelled, while not
    // ready, and with OK for values the card cannot take.
    void done(int result) override;

    QLabel *LabelCardType = nullptr;
    QComboBox *cmbCardModel = nullptr;
    QLabel *LabelMonitorWidth = nullptr;
    TEasySpinEdit *edtMonitorWidth = nullptr;
    QLabel *LabelMonitorHeight = nullptr;
    TEasySpinEdit *edtMonitorHeight = nullptr;
    // The sizes the chosen model takes.
    QLabel *LabelSizeRange = nullptr;
    QLabel *LabelMonitorColor = nullptr;
    QComboBox *cmbMonitorColorMode = nullptr;
    QLabel *LabelMonitorGray = nullptr;
    QComboBox *cmbMonitorColorGrayed = nullptr;
    QLabel *LabelBoardType = nullptr;
    QComboBox *cmbBoardType = nullptr;
    QToolButton *btnAddScanSetInfo = nullptr;
    QToolButton *btnEditScanSetInfo = nullptr;
    QToolButton *btnDeleteScanSetInfo = nullptr;
    QLabel *LabelCardParams = nullptr;
    QTextEdit *edtCardParams = nullptr;
    QLabel *LabelDEPrompt = nullptr;
    QLabel *LabelDEPromptNote = nullptr;
    QWidget *PanelAdvancedParams = nullptr;
    QLabel *LabelThreshold = nullptr;
    TEasySpinEdit *edtThreshold = nullptr;
    QLabel *LabelDotFrequency = nullptr;
    TEasySpinEdit *edtDotFrequency = nullptr;
    QLabel *LabelLineBlanking = nullptr;
    TEasySpinEdit *edtLineBlanking = nullptr;
    QLabel *LabelInterlaceControl = nullptr;
    TEasySpinEdit *edtInterlaceControl = nullptr;
    QLabel *LabelGammaReviseValue = nullptr;
    TEasySpinFloatEdit *edtGammaReviseValue = nullptr;
    QTextEdit *edtCardAdvancedParams = nullptr;
    QToolButton *btnAdvanced = nullptr;
    QLabel *LabelAdvanced = nullptr;
    QWidget *PanelButtons = nullptr;
    QPushButton *btnReadParams = nullptr;
    QPushButton *btnOK = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void SetControlsEnabled(bool enabled) override;
    bool ReadReply(std::uint8_t command, const TProtocolResult &result) override;
    std::optional<int> ReplyStatus(std::uint8_t command, bool succeeded) const override;
    bool EvaluateReply(std::uint8_t command, const TProtocolResult &result, bool succeeded) override;
    std::optional<int> ClosingStatus() const override { return std::nullopt; }

private:
    void buildControls();
    QLayout *buildMainArea();
    QWidget *buildAdvancedPanel();
    QWidget *buildButtonPanel();
    void connectControls();

    // Filling the controls; none of these changes the result.
    void fillBoardTypes();
    void showResult();
    void showModel(const QString &model);
    void showColors(int colorMode, int greyLevel);
    void loadModelNotes();
    void applySizeLimits();
    QString sizeRangeText(const TCardModelInfo &limits) const;
    // The record of the chosen model and colours, or, when there is none,
    // the model's first record, whose colours the lists then show.
    void findRecordOrFirst();

    // The user's changes.
    void cardModelChanged();
    void colorModeChanged();
    void sizeEditLeft(TEasySpinEdit *edit, int MonitorSettings::*field);
    void fitSizesToModel();
    void scanSetChanged();
    void btnAddScanSetInfoClick();
    void btnEditScanSetInfoClick();
    void btnDeleteScanSetInfoClick();
    void btnAdvancedClick();
    void showAdvancedPanel(bool visible);
    void btnReadParamsClick();

    bool newScanSetChosen() const;
    bool askToTakeCardAddress(const TMonitorInfo &readBack);
    void takeReadBack();

    bool valuesAcceptable();
    QString formText(const char *key, const char *defaultText, const QVariantList &args = {}) const;
    void warn(const QString &text);

    bool FMayCancel;
    bool FShown = false;
    MonitorSettings FResult;
    TCardModelInfo FCardModelInfo;
    // The sign as the card reported it, until OK takes its card facts and
    // (when the user agreed) its network address.
    std::unique_ptr<TMonitorInfo> FReadBack;
    bool FTakeCardAddress = false;
    // The card's scan set when the store holds none like it: stored on OK,
    // when it is still the one chosen.
    std::optional<TScanSetInfo> FNewScanSet;
};

// Writes into `monitor` every value of `values` that differs from the sign's
// own, as the main window does after OK; a value the user left as it was is
// not written, so the sign stays byte for byte as it was.
void ApplyMonitorSettings(const MonitorSettings &values, TMonitorInfo &monitor);
