// Start-up of the main program. Until the shell is in place this opens one
// window that says so; it claims no features.
#include <clocale>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

class CFolivexApp : public wxApp {
 public:
  bool OnInit() override {
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxString::FromUTF8("Folivex 4.0"), wxDefaultPosition,
                              wxSize(640, 400));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(frame, wxID_ANY, wxString::FromUTF8("Folivex 4.0 正在建设中。")), 0,
               wxALL, 24);
    frame->SetSizer(sizer);
    frame->Show();
    return true;
  }
};

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "C.UTF-8");
  wxApp::SetInstance(new CFolivexApp());
  return wxEntry(argc, argv);
}
