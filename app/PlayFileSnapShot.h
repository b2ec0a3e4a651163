// The main window: the video surface, the media components, the context menu and its commands.
#pragma once

#include "platform/Events.h"
#include "platform/Form.h"

namespace platform {
// Declares the main window as a form with public component pointers and one member function for
// each event. The component types are only forward-declared, since pointers and references need no
// more, so including this header does not pull in the playback and video headers.
class TApplication;
class TMenuItem;
class TOpenDialog;
class TPopupMenu;
}  // namespace platform
namespace playback {
class TFilterGraph;
}
namespace video {
class TDSVideoWindowEx2;
class TSampleGrabber;
}  // namespace video

// The component members and handlers carry the names under which the constructor publishes them,
// so renaming one means changing its string too.
class TFormPlaySnap : public platform::TForm {
public:
    explicit TFormPlaySnap(platform::TApplication& application);

    std::string ClassName() const override { return "TFormPlaySnap"; }
    // The leading ":/" makes this a Qt resource path, so the layout is read from the resources and
    // not from a file on disk.
    std::string LayoutResource() const override { return ":/layouts/PlayFileSnapShot.layout"; }

    // Handlers dereference this pointer, SampleGrabber and OpenDialog without a null check, so
    // they have to be set before the first event arrives.
    playback::TFilterGraph* FilterGraph = nullptr;
    video::TSampleGrabber* SampleGrabber = nullptr;
    platform::TOpenDialog* OpenDialog = nullptr;
    video::TDSVideoWindowEx2* dsVideoWindowex = nullptr;
    platform::TPopupMenu* PopupMenu1 = nullptr;
    platform::TMenuItem* Apri1 = nullptr;
    platform::TMenuItem* Riproduci1 = nullptr;
    platform::TMenuItem* N1 = nullptr;
    platform::TMenuItem* Contamonitordelpc1 = nullptr;
    platform::TMenuItem* N2 = nullptr;
    platform::TMenuItem* Esci1 = nullptr;
    platform::TMenuItem* Play1 = nullptr;
    platform::TMenuItem* Pausa1 = nullptr;
    platform::TMenuItem* Stop1 = nullptr;
    platform::TMenuItem* AboutBivoraPlayer1 = nullptr;

    void FormShow(platform::TObject* sender);
    void FormClose(platform::TObject* sender, platform::TCloseAction& action);
    void SampleGrabberBuffer(platform::TObject* sender, double SampleTime, void* pBuffer, int BufferLen);
    void dsVideoWindowexOverlayVisible(platform::TObject* sender, bool visible);
    void OpenPlayClick(platform::TObject* sender);
    void Play1Click(platform::TObject* sender);
    void Pausa1Click(platform::TObject* sender);
    void Stop1Click(platform::TObject* sender);
    void Button4Click(platform::TObject* sender);
    void AboutBivoraPlayer1Click(platform::TObject* sender);
    void Esci1Click(platform::TObject* sender);
};

// The program's reference to its main window, set when the window object is made.
extern TFormPlaySnap* FormPlaySnap;
