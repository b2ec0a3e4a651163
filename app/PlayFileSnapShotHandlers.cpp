// The main window's handlers, each a call into the command of the subsystem that owns it.
#include "app/MonitorPlacement.h"
#include "app/PlayFileSnapShot.h"
#include "app/ShellCommands.h"
#include "app/Unit1.h"
#include "platform/Application.h"
#include "playback/OpenCommand.h"
#include "playback/TransportCommands.h"
#include "video/FrameCopyCommand.h"

using platform::TObject;

// Passes the window's events on to the playback, video and shell commands, handing over the
// components they work on and keeping no state of its own. Form1 is dereferenced here and in
// SampleGrabberBuffer, so the mirror window must exist before this form is shown or a frame
// arrives; main creates it second.
void TFormPlaySnap::FormShow(TObject*) {
    ShowWindowsOnMonitors(Application().Screen(), *this, *Form1);
}
void TFormPlaySnap::FormClose(TObject*, platform::TCloseAction& action) {
    playback::ReleaseGraphOnClose(*FilterGraph, action);
}

// The frame goes from the grabber on this form to the picture on the mirror window; the sample
// time is not used.
void TFormPlaySnap::SampleGrabberBuffer(TObject*, double, void* pBuffer, int BufferLen) {
    video::CopyFrameIntoImage(*SampleGrabber, *Form1->Image, pBuffer, BufferLen);
}
void TFormPlaySnap::dsVideoWindowexOverlayVisible(TObject*, bool) {}

void TFormPlaySnap::OpenPlayClick(TObject*) {
    playback::OpenChosenFile(*OpenDialog, *FilterGraph);
}
void TFormPlaySnap::Play1Click(TObject*) {
    playback::PlayGraph(*FilterGraph);
}
void TFormPlaySnap::Pausa1Click(TObject*) {
    playback::PauseGraph(*FilterGraph);
}
void TFormPlaySnap::Stop1Click(TObject*) {
    playback::StopGraph(*FilterGraph);
}

void TFormPlaySnap::Button4Click(TObject*) {
    ShowMonitorCount(Application().Screen());
}
void TFormPlaySnap::AboutBivoraPlayer1Click(TObject*) {
    ShowAboutBox();
}
void TFormPlaySnap::Esci1Click(TObject*) {
    Close();
}
