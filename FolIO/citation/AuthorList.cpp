#include "FolIO/citation/AuthorList.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "SRC/Utf8Append.h"

namespace FolIO {

namespace {

// Decodes the code point at `pos` and moves past it; a broken sequence
// counts as one byte.
char32_t NextCodePoint(std::string_view text, std::size_t& pos)
{
    const auto lead = static_cast<unsigned char>(text[pos]);
    const std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : 1;
    bool whole = length > 1 && pos + length <= text.size();
    for (std::size_t i = 1; whole && i < length; ++i)
        whole = (static_cast<unsigned char>(text[pos + i]) & 0xC0) == 0x80;
    if (!whole) {
        ++pos;
        return lead;
    }
    char32_t c = lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i)
        c = (c << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
    pos += length;
    return c;
}

bool IsHan(char32_t c)
{
    return (c >= 0x3400 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x2FA1F);
}

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> Words(std::string_view text)
{
    std::vector<std::string_view> words;
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && text[pos] == ' ')
            ++pos;
        const std::size_t end = std::min(text.find(' ', pos), text.size());
        if (end > pos)
            words.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    return words;
}

bool IsUpperAscii(char c) { return c >= 'A' && c <= 'Z'; }

// "R", "DG", "R.", "D.G." or "J.-P.": a name's initials written as one word,
// as MEDLINE ("Adler DG") and Embase ("Adler D.G.") write them. Three
// capitals at most unless periods mark them.
bool IsInitials(std::string_view word)
{
    std::size_t letters = 0;
    bool period = false;
    for (const char c : word) {
        if (IsUpperAscii(c))
            ++letters;
        else if (c == '.')
            period = true;
        else if (c != '-')
            return false;
    }
    return letters > 0 && (letters <= 3 || period);
}

// Words before a surname that belong to it ("Ludwig van Beethoven").
bool IsParticle(std::string_view word)
{
    constexpr std::string_view kParticles[] = {"van", "von", "der", "den", "de", "del", "della", "di",
                                               "da",  "du",  "le",  "la",  "ten", "ter", "dos", "das"};
    return std::find(std::begin(kParticles), std::end(kParticles), word) != std::end(kParticles);
}

std::string Lower(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower;
}

// True when the name holds a digit or a word of a body's name: "World
// Health Organization", "GBD 2019 Collaborators", "Committee on Drugs".
bool HasBodyWords(std::string_view name, const std::vector<std::string_view>& words)
{
    constexpr std::string_view kMarks[] = {
        "of",          "for",          "and",           "the",         "&",
        "group",       "organization", "organisation",  "association", "society",      "committee",
        "council",     "consortium",   "collaboration", "collaborators", "collaborative", "investigators",
        "institute",   "foundation",   "university",    "center",      "centre",       "department",
        "agency",      "network",      "trial",         "study",       "panel",        "board",
        "federation",  "academy",      "college",       "hospital",    "ministry",     "team",
        "alliance",    "initiative",   "program",       "programme",   "commission",   "registry",
        "force",       "working",      "writing",       "office",      "union",        "league",
    };
    if (name.find_first_of("0123456789") != std::string_view::npos)
        return true;
    for (const std::string_view word : words)
        if (std::find(std::begin(kMarks), std::end(kMarks), Lower(word)) != std::end(kMarks))
            return true;
    return false;
}

// "Surname Initials" without a comma: initials after a surname ("Board J",
// "Center KJ", "van der Berg HJ"). A surname of one word is a person's
// whatever it means; a surname of several words must hold no body's word
// and no digit, so "Working Group II" and "American Heart Association AHA"
// stay bodies.
bool IsPersonShaped(std::string_view name)
{
    if (name.find(',') != std::string_view::npos)
        return false;
    const auto words = Words(name);
    std::size_t first = words.size();
    while (first > 1 && IsInitials(words[first - 1]))
        --first;
    if (first == words.size())
        return false;
    if (first == 1)
        return words[0].find_first_of("0123456789") == std::string_view::npos;
    const std::string_view surname = name.substr(0, words[first - 1].data() + words[first - 1].size() - name.data());
    return !HasBodyWords(surname, Words(surname));
}

// An organisation as author is written as it stands: it has no surname and
// no initials. A name is judged without its generation suffix, which the
// digit of "3rd" would otherwise make a body's.
bool IsCorporate(std::string_view name)
{
    return !IsPersonShaped(name) && HasBodyWords(name, Words(name));
}

std::size_t CodePointLength(unsigned char lead) { return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

// The capital of a Latin letter: ASCII, Latin-1 and Latin Extended-A
// ("é" → "É", "ł" → "Ł"); other characters stay.
char32_t UpperLetter(char32_t c)
{
    if (c >= 'a' && c <= 'z')
        return c - 0x20;
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return c - 0x20;
    if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177))
        return c & ~char32_t(1);
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E))
        return (c & 1) ? c : c - 1;
    return c;
}

std::string Upper(std::string_view text)
{
    std::string upper;
    upper.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t start = pos;
        const char32_t c = NextCodePoint(text, pos);
        const char32_t capital = UpperLetter(c);
        // A broken sequence (one byte of 0x80 or more) stays as it is.
        if (capital == c || (c >= 0x80 && pos - start == 1))
            upper.append(text.substr(start, pos - start));
        else
            AppendUtf8(upper, capital);
    }
    return upper;
}

// The initials of given names, each as one character (a letter outside
// ASCII keeps all its bytes): "JA" from "John A.", "J.A." or "J A";
// "JP" from "Jean-Pierre"; "TJ" from Web of Science's "TJ".
std::string InitialsOf(std::string_view given)
{
    std::string initials;
    for (const std::string_view word : Words(given)) {
        if (IsInitials(word)) {
            for (const char c : word)
                if (IsUpperAscii(c))
                    initials += c;
            continue;
        }
        bool atStart = true;
        for (std::size_t pos = 0; pos < word.size();) {
            const std::size_t start = pos;
            const char32_t c = NextCodePoint(word, pos);
            if (c == '.' || c == '-' || c == ',') {
                atStart = true;
                continue;
            }
            if (atStart && c >= 0x80 && pos - start > 1)
                AppendUtf8(initials, UpperLetter(c));
            else if (atStart && std::isalpha(static_cast<unsigned char>(word[start])))
                initials += static_cast<char>(std::toupper(static_cast<unsigned char>(word[start])));
            atStart = false;
        }
    }
    return initials;
}

// The initials as the form writes them: "DG" or "D G".
std::string SpacedInitials(std::string_view initials)
{
    std::string text;
    for (std::size_t pos = 0; pos < initials.size();) {
        const std::size_t start = pos;
        pos += CodePointLength(static_cast<unsigned char>(initials[pos]));
        text += ' ';
        text.append(initials.substr(start, pos - start));
    }
    return text;
}

// A generation after a person's name: "Jr", "Sr", "II", "III", "IV",
// "2nd", "3rd", "4th", with or without a period.
bool IsSuffix(std::string_view word)
{
    if (word.ends_with("."))
        word.remove_suffix(1);
    constexpr std::string_view kSuffixes[] = {"Jr", "Sr", "II", "III", "IV", "2nd", "3rd", "4th"};
    return std::find(std::begin(kSuffixes), std::end(kSuffixes), word) != std::end(kSuffixes);
}

bool IsRomanSuffix(std::string_view word) { return word == "II" || word == "III" || word == "IV"; }

// The suffix as the form writes it: without its period; the numbered
// form of Vancouver for "II" to "IV".
std::string SuffixText(std::string_view suffix, NameForm form)
{
    if (suffix.ends_with("."))
        suffix.remove_suffix(1);
    if (form == NameForm::SurnameInitials) {
        if (suffix == "II")
            return "2nd";
        if (suffix == "III")
            return "3rd";
        if (suffix == "IV")
            return "4th";
    }
    return std::string(suffix);
}

// Takes a generation suffix off the name: "Smith, John, Jr.", "Gilstrap,
// Larry C 3rd" (MEDLINE FAU), "Smith J Jr" and "Gilstrap LC III" (MEDLINE
// AU), "John Smith Jr.", and the suffix between surname and given names
// that Scopus and Web of Science export: "Harrell Jr., F.E." and "Harrell,
// Jr., Frank E.". A suffix needs a name before it with given names or
// initials, so "Smith II" stays a surname with initials.
std::string TakeSuffix(std::string& name)
{
    const std::string_view text = name;
    const std::size_t comma = text.find(',');
    if (comma != std::string_view::npos) {
        const std::size_t last = text.rfind(',');
        if (last != comma) {
            const std::string_view tail = TrimBlanks(text.substr(last + 1));
            const std::string_view middle = TrimBlanks(text.substr(comma + 1, last - comma - 1));
            std::string suffix;
            if (IsSuffix(tail)) {
                suffix = tail;
                name = TrimBlanks(text.substr(0, last));
            } else if (IsSuffix(middle)) {
                suffix = middle;
                name = std::string(text.substr(0, comma)) + ',' + std::string(text.substr(last + 1));
            }
            return suffix;
        }
        const auto head = Words(text.substr(0, comma));
        if (head.size() >= 2 && IsSuffix(head.back())) {
            const std::string_view before = head[head.size() - 2];
            const std::string_view rest = TrimBlanks(text.substr(0, before.data() + before.size() - text.data()));
            // A surname of several words before the suffix must not read
            // as a body: "Working Group II, Writing Committee".
            const auto surname = Words(rest);
            if (surname.size() == 1 || !HasBodyWords(rest, surname)) {
                std::string suffix(head.back());
                name = std::string(rest) + std::string(text.substr(comma));
                return suffix;
            }
        }
    }
    const auto words = Words(comma == std::string_view::npos ? text : text.substr(comma + 1));
    const std::size_t needed = comma == std::string_view::npos ? 3 : 2;
    if (words.size() < needed || !IsSuffix(words.back()))
        return {};
    const std::string_view before = words[words.size() - 2];
    const std::string_view rest = TrimBlanks(text.substr(0, before.data() + before.size() - text.data()));
    // Without a comma what stays must be a person's name ("Working Group
    // II" keeps its number), and a Roman numeral must follow initials, as
    // in MEDLINE's "Gilstrap LC III": in "van der Berg IV" it is initials.
    if (comma == std::string_view::npos &&
        (IsCorporate(rest) || (IsRomanSuffix(words.back()) && !IsInitials(before))))
        return {};
    std::string suffix(words.back());
    name = rest;
    return suffix;
}

// A body as author: a name written with a comma after it and nothing more
// (the imports' mark of a group author: "GBD 2016 Stroke Collaborators,"),
// or a name without a comma that, its generation suffix taken off, reads as
// an organisation: "Gilstrap LC 3rd" is a person.
bool IsGroupAuthor(std::string_view name)
{
    name = TrimBlanks(name);
    if (name.ends_with(','))
        return true;
    if (HasChinese(name) || name.find(',') != std::string_view::npos)
        return false;
    std::string person(name);
    TakeSuffix(person);
    return IsCorporate(person);
}

} // namespace

std::vector<std::string> SplitAuthors(std::string_view field)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    auto take = [&](std::size_t end) {
        const std::string_view name = TrimBlanks(field.substr(start, end - start));
        if (!name.empty())
            names.emplace_back(name);
    };
    for (std::size_t pos = 0; pos < field.size();) {
        const char c = field[pos];
        std::size_t width = 0;
        if (c == ';' || c == '\r' || c == '\n')
            width = 1;
        else if (field.substr(pos, 3) == "\xEF\xBC\x9B") // ；
            width = 3;
        if (width == 0) {
            ++pos;
            continue;
        }
        take(pos);
        pos += width;
        start = pos;
    }
    take(field.size());
    return names;
}

bool HasChinese(std::string_view text)
{
    for (std::size_t pos = 0; pos < text.size();)
        if (IsHan(NextCodePoint(text, pos)))
            return true;
    return false;
}

std::string FormatAuthorName(std::string_view whole, NameForm form)
{
    whole = TrimBlanks(whole);
    // A group author stays whole, without its mark.
    if (whole.ends_with(','))
        return std::string(TrimBlanks(whole.substr(0, whole.size() - 1)));
    if (form == NameForm::AsIs || HasChinese(whole))
        return std::string(whole);

    std::string parsed(whole);
    const std::string suffix = TakeSuffix(parsed);
    const std::string_view name = parsed;
    std::string_view surname;
    std::string initials;
    if (const std::size_t comma = name.find(','); comma != std::string_view::npos) {
        // "Liu, R.", "Adler, D. G.", "Smith, John A."
        surname = TrimBlanks(name.substr(0, comma));
        initials = InitialsOf(name.substr(comma + 1));
    } else {
        if (IsCorporate(name))
            return std::string(name);
        const auto words = Words(name);
        // Initials after the surname: "Liu R", "Adler D.G.", "Adler D. G.".
        std::size_t first = words.size();
        while (first > 1 && IsInitials(words[first - 1]))
            --first;
        if (words.size() < 2) {
            surname = name;
        } else if (first < words.size()) {
            surname = TrimBlanks(name.substr(0, words[first].data() - name.data()));
            initials = InitialsOf(name.substr(words[first].data() - name.data()));
        } else {
            // Given names first: "Rong Liu", "R. Liu", "Ludwig van Beethoven".
            std::size_t last = words.size() - 1;
            while (last > 0 && IsParticle(words[last - 1]))
                --last;
            surname = name.substr(words[last].data() - name.data());
            initials = InitialsOf(name.substr(0, words[last].data() - name.data()));
        }
    }

    std::string text;
    if (form == NameForm::SurnameInitials)
        text = initials.empty() ? std::string(surname) : std::string(surname) + ' ' + initials;
    else
        text = Upper(surname) + SpacedInitials(initials);
    if (!suffix.empty())
        text += ' ' + SuffixText(suffix, form);
    return text;
}

std::string FormatAuthorList(const std::vector<std::string>& names, const AuthorRule& rule, bool chinese)
{
    // Names keep the record's order, bodies included: the order of the
    // work's byline ("Margulies EH; NISC Comparative Sequencing Program;
    // Maduro VV"). The rule's number cuts the persons only, so a body is
    // never lost to "et al.", which stands where the first cut person stood.
    std::vector<bool> body(names.size());
    std::size_t persons = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        body[i] = rule.form != NameForm::AsIs && IsGroupAuthor(names[i]);
        persons += body[i] ? 0 : 1;
    }
    const bool cut = rule.max > 0 && persons > static_cast<std::size_t>(rule.max);
    const std::size_t shown = cut ? static_cast<std::size_t>(std::max(rule.keep, 1)) : persons;
    const std::string& separator = chinese ? rule.separatorChinese : rule.separator;
    const std::string& groupSeparator = rule.groupSeparator.empty() ? separator : rule.groupSeparator;
    enum class Last { Nothing, Person, Body, EtAl } last = Last::Nothing;
    std::size_t written = 0;
    bool etAl = false;
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!body[i] && written == shown) {
            if (!etAl) {
                text += chinese ? rule.etAlChinese : rule.etAl;
                etAl = true;
                last = Last::EtAl;
            }
            continue;
        }
        if (last != Last::Nothing)
            text += last == Last::Person && !body[i] ? separator : groupSeparator;
        text += FormatAuthorName(names[i], rule.form);
        if (!body[i])
            ++written;
        last = body[i] ? Last::Body : Last::Person;
    }
    return text;
}

} // namespace FolIO
