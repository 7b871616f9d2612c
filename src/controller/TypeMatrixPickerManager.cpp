#include "TypeMatrixPickerManager.h"

#include "ClockMatrix.h"
#include "DialMatrix.h"
#include "DynamicBackgroundMatrix.h"
#include "DynamicTextMatrix.h"
#include "ProgramMatrix.h"
#include "QvError.h"
#include "TeleTextMatrix.h"
#include "TempretureMatrix.h"
#include "TextMatrix.h"
#include "TimingMatrix.h"
#include "uBinaryMatrixInfo.h"

namespace {

struct MatrixClass
{
    const char *name;
    std::unique_ptr<IMatrix> (*create)();
};

template <typename T>
std::unique_ptr<IMatrix> make()
{
    return std::make_unique<T>();
}

// The registered maker classes. They are listed here rather than registered
// by their own modules at start-up, because a static library leaves out the
// modules that nothing refers to, and their start-up with them.
constexpr MatrixClass RegisteredClasses[] = {
    {"ProgramMatrix", make<ProgramMatrix>},
    {"TextMatrix", make<TextMatrix>},
    {"TeleTextMatrix", make<TeleTextMatrix>},
    {"ClockMatrix", make<ClockMatrix>},
    {"DialMatrix", make<DialMatrix>},
    {"DynamicTextMatrix", make<DynamicTextMatrix>},
    {"DynamicBackgroundMatrix", make<DynamicBackgroundMatrix>},
    {"TimingMatrix", make<TimingMatrix>},
    {"TempretureMatrix", make<TempretureMatrix>},
};

} // namespace

std::unique_ptr<IMatrix> CreateMatrixClass(const QString &className)
{
    for (const MatrixClass &entry : RegisteredClasses) {
        if (className == QLatin1String(entry.name))
            return entry.create();
    }
    throw QvError(QStringLiteral("Class %1 not found").arg(className));
}

IMatrix *TypeMatrixPickerManager::GetMatrix(MatrixType type)
{
    auto found = m_matrices.find(type);
    if (found == m_matrices.end())
        found = m_matrices.emplace(type, CreateMatrixClass(MatrixClassName(type))).first;
    return found->second.get();
}

std::unique_ptr<BinaryMatrixInfo> TypeMatrixPickerManager::MakeMatrixInfo(MatrixType type, DataBase &source,
                                                                          const TMonitorInfo &sign,
                                                                          const TLedRect &rect, int colorCount)
{
    IMatrix *matrix = GetMatrix(type);
    matrix->SetMonitorInfo(&sign);
    return matrix->MakeMatrixInfo(source, colorCount, rect);
}

TypeMatrixPickerManager &GetTypeMatrixPickerManager()
{
    static TypeMatrixPickerManager picker;
    return picker;
}
