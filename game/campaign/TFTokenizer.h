#pragma once

#include <string>
#include <vector>

// Splits a list cell into its tokens, keeping empty ones, and remembers the separators met.
class TFTokenizer
{
public:
    virtual ~TFTokenizer() = default;

    void Split(const std::string& text, const std::string& separators);

    const std::vector<std::string>& GetTokens() const { return m_tokens; }
    const std::vector<std::string>& GetSeparators() const { return m_separators; }

private:
    std::vector<std::string> m_tokens;
    std::vector<std::string> m_separators;
};
