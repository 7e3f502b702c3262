/*
 * Cuts a text at each separator character, so two separators make three tokens: "a,,b" split at
 * "," gives "a", an empty token and "b".
 */
#include "game/campaign/TFTokenizer.h"

void TFTokenizer::Split(const std::string& text, const std::string& separators)
{
    m_tokens.clear();
    m_separators.clear();
    std::string token;
    for (char c : text)
    {
        if (separators.find(c) != std::string::npos)
        {
            m_tokens.push_back(token);
            m_separators.push_back(std::string(1, c));
            token.clear();
        }
        else
            token += c;
    }
    m_tokens.push_back(token);
}
