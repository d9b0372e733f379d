#pragma once
// The ids of the import filters and search plug-ins. The main program, the
// periodical plug-in, the web page capture and the auto-update server pass
// these texts to ImportManage, and the auto-update server stores a plug-in's
// id as the type of its tasks, so none of them can change. Callers pass and
// compare them exactly as written here, mixed case included.

#include <string_view>

namespace FolIO {

// Filters that read files or texts into records.

// ".ris" files handed to the program or chosen by the user.
constexpr std::string_view kRisFilterId = "{8144CBAD-1E89-4C25-9C27-6B4AE1378399}";
// RAL exchange files: the "RAL_IMPORT" command, ".ral" files handed to the
// program, the restore of an online backup and the journal article page.
constexpr std::string_view kRalFilterId = "{0A54CB61-2AEA-4be7-9F40-E7C2C6AD04FA}";
// Web of Science tagged text fetched by the browser search's import.
constexpr std::string_view kWebOfScienceFilterId = "{E5AB6518-0409-4ECE-82D7-463C3A2F9B9D}";
// The periodical plug-in's exported records, handed over as text.
constexpr std::string_view kPeriodicalTextFilterId = "{B91523EA-48F7-4E2F-92CA-BE9F10006B61}";
// The detail text of one record page of the periodical database, read by the
// periodical plug-in's record update.
constexpr std::string_view kPeriodicalRecordPageFilterId = "{56A06AFA-F2D6-4BA1-A861-3F481E84007F}";
// Documents dropped on the folder tree and the "DOC_IMPORT" command.
constexpr std::string_view kDocumentFilterId = "{4BDE1F7D-C946-45a4-B374-BB576A93545D}";
// The "PDF_IMPORT" command and the update of records from their PDF.
constexpr std::string_view kPdfFilterId = "{A6203201-D0A3-45c0-81A9-D9B87A2AA514}";
// MEDLINE tagged text (PubMed's ".nbib" and MEDLINE ".txt" files). No
// caller names a role for this id; the engine gives it this one.
constexpr std::string_view kMedlineFilterId = "{33D71290-DC9D-42af-A485-68B435085BC0}";

// The RAL export filter: the backup upload looks for this id among the
// export plug-ins. It stands in the same table as the import filters, as do
// the concise, detailed and RIS export plug-ins
// {79472292-0761-4bfa-A7F6-74C676CA0684}, {CA063721-792D-4719-96A3-10ADBF60C6B1}
// and {7DF1EA44-900B-4031-943E-40E6E23563D2} (FolIO/export/ExportPluginIds.h).
constexpr std::string_view kRalExportFilterId = "{3B117AF2-6D68-45fd-A78D-72C14146B99B}";

// Search plug-ins, loaded from ".ipm" libraries and handed out by id.
constexpr std::string_view kPubMedPluginId = "{1B1599E9-53A9-49fa-923A-090C190123F1}";
constexpr std::string_view kCnkiPluginId = "{1913AA3D-DF03-4c40-AC26-CFC0EA7F19A4}";
constexpr std::string_view kWanfangPluginId = "{B875E263-B966-4ce1-AA8F-1BF17DDF898D}";
constexpr std::string_view kPerioscanPluginId = "{B875E263-B966-4ce1-AA8F-1BF17DDF898E}";
// A further Chinese journal database offered by the main frame's online
// search command.
constexpr std::string_view kChineseJournalPluginId = "{B03EF665-0D32-417b-9711-BBE840CC2623}";
constexpr std::string_view kGoogleScholarPluginId = "{FE125530-24A4-499F-A471-E9202C669B34}";

// The shared table also holds the patent literature type id, kPatentType of
// TypeMap.h.

// The shared table holds seven more ids that no caller gives a role; the
// engine keeps them free for filters and plug-ins to come:
// {977D7597-E46A-4ae3-88DA-614D3B44577A}, {074F2916-BA20-40CE-AF14-0E1124092A87},
// {CC699F2E-ADA0-4049-9632-5CA2AECFDB4A}, {CF2ABD44-5A7E-4B1F-875F-9F74C6819B69},
// {E522C8D5-E651-42CD-9DF1-1B53C6A7C8BA}, {879C586A-BCFF-420D-97D6-22F9B56DBEB4},
// {1A7A6236-6782-4D10-B83F-B5FD31F8A04A}.

} // namespace FolIO
