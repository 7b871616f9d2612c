#pragma once

#include "FileSet.h"

#include <functional>

// Reaches the moments of every FileSet commit of the process while it lives,
// so that a test can stop one there (raise a fault, or kill the process).
class FileSetTestPeer
{
public:
    using Step = FileSet::Step;
    using Hook = std::function<void(Step step, const QString &name)>;

    explicit FileSetTestPeer(Hook hook) { FileSet::setStepHook(std::move(hook)); }
    ~FileSetTestPeer() { FileSet::setStepHook({}); }
    FileSetTestPeer(const FileSetTestPeer &) = delete;
    FileSetTestPeer &operator=(const FileSetTestPeer &) = delete;
};
