#pragma once
// The letter-case changes of the batch edit's fourth mode, "修改整个字段的大小写".
// None of them lower-cases the rest of a word or sentence: a name written
// "McDonald" or an abbreviation such as "HIV" keeps its inner capitals.

#include <string>
#include <string_view>

// In the order of the dialog's list.
enum CaseRule : int {
  kCaseWords = 0,      // 词首大写
  kCaseSentences = 1,  // 句首大写
  kCaseUpper = 2,      // 全部大写
  kCaseLower = 3,      // 全部小写
};

// A word is a run of characters other than blank, comma, tab and line feed;
// the first character of every word is upper-cased.
std::string CapitalizeWords(std::string_view text);
// A sentence runs up to a full stop ("."), the text's start begins the
// first; the first ASCII letter of every sentence is upper-cased.
std::string CapitalizeSentences(std::string_view text);
// The first ASCII letter (A-Z, a-z) of the text upper-cased.
std::string CapitalizeFirstLetter(std::string_view text);

std::string ApplyCaseRule(std::string_view text, CaseRule rule);
