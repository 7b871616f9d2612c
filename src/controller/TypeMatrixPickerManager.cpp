/*
 * Finds the maker for a matrix type and has it describe a source. The type becomes a class name,
 * the name is looked up in a fixed table of creation functions, and the new maker is kept in a map
 * for later calls. Each maker receives the build context once, when it is made, so the context has
 * to outlive the picker.
 */
#include "TypeMatrixPickerManager.h"

#include "BuildContext.h"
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
#include "uMonitorInfo.h"

namespace {

struct MatrixClass
{
    const char *name;
    std::unique_ptr<IMatrix> (*create)();
};

// Gives every maker class a creation function of one signature, since the address of a constructor
// can't be stored in the table.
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
        // The comparison is exact, including upper and lower case.
        if (className == QLatin1String(entry.name))
            return entry.create();
    }
    throw QvError(QStringLiteral("Class %1 not found").arg(className));
}

TypeMatrixPickerManager::TypeMatrixPickerManager(const BuildContext &context) : m_context(context)
{
}

IMatrix *TypeMatrixPickerManager::GetMatrix(MatrixType type)
{
    auto found = m_matrices.find(type);
    if (found == m_matrices.end()) {
        // CreateMatrixClass runs before the map is changed, so a name that isn't registered leaves
        // no empty entry behind and raises again on the next call.
        found = m_matrices.emplace(type, CreateMatrixClass(MatrixClassName(type))).first;
        found->second->SetBuildContext(&m_context);
    }
    // The picker keeps ownership. The pointer stays valid when other types are added, because a
    // map doesn't move its elements.
    return found->second.get();
}

std::unique_ptr<BinaryMatrixInfo> TypeMatrixPickerManager::MakeMatrixInfo(MatrixType type, DataBase &source)
{
    return GetMatrix(type)->MakeMatrixInfo(source, m_context.ColorCount(), m_context.Sign().GetScreenRect());
}
