/*
 * Updates a card of the GPRS group from the text of a status reply. ParseStatusText copies the
 * reportable fields, applies each tagged piece to the copy and assigns it back only after the last
 * piece was read.
 */
#include "uColonyCardInfo.h"

#include "uCommonFunctions.h"
#include "uCommonHelper.h"

namespace {

// What a status reply may change, read completely before the card takes it.
struct ReportedFields
{
    QString model;
    std::int32_t width, height, scanSetIndex, brightValue, isTimingSwitchScreen, capcity;

    void read(QChar tag, const QString &value)
    {
        // Tags are case-sensitive, and the last of a repeated tag wins.
        switch (tag.unicode()) {
        case u'P': model = value; break;
        case u'W': width = StrToInt(value); break;
        case u'H': height = StrToInt(value); break;
        case u't': scanSetIndex = StrToInt(value); break;
        case u'B': brightValue = StrToInt(value); break;
        case u'A': isTimingSwitchScreen = StrToInt(value); break;
        case u'D': capcity = StrToInt(value); break;
        default: break;
        }
    }
};

} // namespace

TColonyCardInfo::TColonyCardInfo() : m_gprsParameter(std::make_unique<TGprsParameterInfo>())
{
}

TColonyCardInfo::~TColonyCardInfo() = default;

void TColonyCardInfo::ParseStatusText(const QString &text)
{
    // The values must follow the declaration order of ReportedFields; swapped integers would still
    // compile.
    ReportedFields fields{Model, Width, Height, ScanSetIndex, BrightValue, IsTimingSwitchScreen, Capcity};
    for (const QString &piece : CommonHelper::SplitByComma(text)) {
        // A lone tag must not reach StrToInt, which throws on empty text.
        if (piece.size() >= 2)
            fields.read(piece.at(0), piece.mid(1));
    }
    Model = fields.model;
    Width = fields.width;
    Height = fields.height;
    ScanSetIndex = fields.scanSetIndex;
    BrightValue = fields.brightValue;
    IsTimingSwitchScreen = fields.isTimingSwitchScreen;
    Capcity = fields.capcity;
}
