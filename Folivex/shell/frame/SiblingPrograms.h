#pragma once
// Where the programs and pages beside Folivex are: the online service's
// client program, the dictionary program Lexiboro and the addresses of the
// frame's links. Their installers record an "apppath" in the profile of
// their company ("Brambly/Quillet", "Brambly/Lexiboro 2011" or
// "Brambly/Lexiboro 2008"), in the section of the program's own name.
//
// Only what exists is offered: a program is started only when its file is
// there, a link is opened only when it is a web address.

#include <filesystem>
#include <string>

namespace SiblingPrograms {

// The client program named by "apppath" of "Brambly/Quillet"; empty when
// none is installed.
std::filesystem::path ClientProgram();
// The dictionary program: "Lexiboro.exe" (or "Lexiboro") in the folder
// "apppath" of "Brambly/Lexiboro 2011", else of "Brambly/Lexiboro 2008",
// else "Lexiboro" found in PATH; empty when none is installed.
std::filesystem::path DictionaryProgram();

// The banner's main link: "MainUrl" of [Weburl] in "Private/fvxbanner.ini"
// of the program folder, else the portal's address.
std::string BannerLink(const std::filesystem::path& programFolder);

}  // namespace SiblingPrograms
