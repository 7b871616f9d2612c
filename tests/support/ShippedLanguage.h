#pragma once

#include "LanguageHandler.h"
#include "TestSupport.h"

#include <QDomDocument>
#include <QTemporaryDir>

namespace TestSupport {

// The language file that ships for a system language (1033: English), loaded
// from a copy of the shipped files and installed as the process-wide handler
// while the object lives. For the suites that link the core library.
class ScopedShippedLanguage
{
public:
    explicit ScopedShippedLanguage(int systemLanguageId)
        : m_copied(copyShippedLanguages(m_root.path())),
          m_handler(&m_document, nullptr, {m_root.path(), systemLanguageId})
    {
        TLanguageHandler::SetInstance(&m_handler);
    }
    ~ScopedShippedLanguage() { TLanguageHandler::SetInstance(nullptr); }

    bool loaded() const { return m_copied && m_handler.IsLoaded(); }
    const TLanguageHandler &handler() const { return m_handler; }

private:
    QTemporaryDir m_root;
    bool m_copied;
    QDomDocument m_document;
    TLanguageHandler m_handler;
};

} // namespace TestSupport
