/*
 * Searches the logic word table from the front and returns a reference into it, which stays valid
 * for the whole run.
 */
#include "Perioscan/LogicWords.h"

namespace Perioscan {

const LogicWord& LogicWordByName(std::string_view name)
{
    for (const LogicWord& word : kLogicWords)
        if (word.name == name)
            return word;
    return kLogicWords[0];
}

const LogicWord& LogicWordByCode(int code)
{
    for (const LogicWord& word : kLogicWords)
        if (word.code == code)
            return word;
    return kLogicWords[0];
}

} // namespace Perioscan
