#pragma once
// Runs the statistics page's queries on a worker behind the wait box, with a
// read connection of its own to the current library, so that counting a
// large library keeps the page drawn. Throws without a library, and passes
// on what the work throws.

#include <functional>

#include "Folivex/tools/statistics/AnalyzeCounter.h"

class wxWindow;

void RunAnalyzeQuery(wxWindow* owner, const std::function<void(const Analyze::AnalyzeCounter&)>& work);
