#pragma once

#include "MatrixBase.h"

#include <map>
#include <memory>

class BuildContext;

// Makes one maker per matrix type, by class name, on first use and keeps it
// while the picker lives, each maker set to the picker's build. A build has
// pickers of its own, one for each thread that makes descriptions.
class TypeMatrixPickerManager
{
public:
    explicit TypeMatrixPickerManager(const BuildContext &context);

    // The maker of `type`; the first call makes it from the class registered
    // under MatrixClassName(type), raising "Class %s not found" when there is none.
    IMatrix *GetMatrix(MatrixType type);

    // The maker's description of `source` for the build's sign (its screen
    // rectangle and colour planes).
    std::unique_ptr<BinaryMatrixInfo> MakeMatrixInfo(MatrixType type, DataBase &source);

private:
    const BuildContext &m_context;
    std::map<MatrixType, std::unique_ptr<IMatrix>> m_matrices;
};

// A new object of the maker class registered under `className`; raises
// "Class %s not found" for a name that is not registered.
std::unique_ptr<IMatrix> CreateMatrixClass(const QString &className);
