#pragma once

#include "MatrixBase.h"

#include <map>
#include <memory>

// Makes one maker per matrix type, by class name, on first use and keeps it
// for the rest of the process. Only one thread builds card data at a time.
class TypeMatrixPickerManager
{
public:
    // The cached maker of `type`; the first call makes it from the class
    // registered under MatrixClassName(type), raising "Class %s not found"
    // when there is none.
    IMatrix *GetMatrix(MatrixType type);

    // The maker of `type` given the sign and asked for its description.
    std::unique_ptr<BinaryMatrixInfo> MakeMatrixInfo(MatrixType type, DataBase &source, const TMonitorInfo &sign,
                                                     const TLedRect &rect, int colorCount);

private:
    std::map<MatrixType, std::unique_ptr<IMatrix>> m_matrices;
};

// The one picker of the process, made on first use.
TypeMatrixPickerManager &GetTypeMatrixPickerManager();

// A new object of the maker class registered under `className`; raises
// "Class %s not found" for a name that is not registered.
std::unique_ptr<IMatrix> CreateMatrixClass(const QString &className);
