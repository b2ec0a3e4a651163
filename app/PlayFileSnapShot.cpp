// The main window: its published components and handler bindings.
#include "app/PlayFileSnapShot.h"

#include "platform/Application.h"
#include "platform/Control.h"
#include "platform/OpenDialog.h"
#include "platform/PopupMenu.h"
#include "playback/FilterGraph.h"
#include "video/SampleGrabber.h"
#include "video/VideoWindow.h"

// Ties the main window's members to the names its layout uses. The constructor publishes the
// component pointers and the handlers under strings, and the handlers' bodies are defined
// elsewhere. The global pointer stays null until main has the form created, which happens before
// Form1 is made.
TFormPlaySnap* FormPlaySnap = nullptr;

using platform::TCloseAction;
using platform::TObject;

// The component pointers are still null while this body runs. The names are plain strings that the
// compiler does not check against the layout, so a component renamed on one side has to be renamed
// on the other.
TFormPlaySnap::TFormPlaySnap(platform::TApplication& application) : TForm(application) {
    PublishField("FilterGraph", FilterGraph);
    PublishField("SampleGrabber", SampleGrabber);
    PublishField("OpenDialog", OpenDialog);
    PublishField("dsVideoWindowex", dsVideoWindowex);
    PublishField("PopupMenu1", PopupMenu1);
    PublishField("Apri1", Apri1);
    PublishField("Riproduci1", Riproduci1);
    PublishField("N1", N1);
    PublishField("Contamonitordelpc1", Contamonitordelpc1);
    PublishField("N2", N2);
    PublishField("Esci1", Esci1);
    PublishField("Play1", Play1);
    PublishField("Pausa1", Pausa1);
    PublishField("Stop1", Stop1);
    PublishField("AboutBivoraPlayer1", AboutBivoraPlayer1);

    using platform::TCloseEvent;
    using platform::TNotifyEvent;
    // The template argument gives the event's signature, and the lambda must accept the same
    // parameters. Each lambda captures this, so it may only be called while the form exists.
    PublishHandler<TNotifyEvent>("FormShow", [this](TObject* s) { FormShow(s); });
    // The action travels by reference through the lambda, so what FormClose writes into it reaches
    // the code that raised the event.
    PublishHandler<TCloseEvent>("FormClose", [this](TObject* s, TCloseAction& a) { FormClose(s, a); });
    PublishHandler<video::TOnBuffer>("SampleGrabberBuffer",
                                     [this](TObject* s, double t, void* b, int n) { SampleGrabberBuffer(s, t, b, n); });
    PublishHandler<video::TOverlayVisibleEvent>("dsVideoWindowexOverlayVisible",
                                                [this](TObject* s, bool v) { dsVideoWindowexOverlayVisible(s, v); });
    PublishHandler<TNotifyEvent>("OpenPlayClick", [this](TObject* s) { OpenPlayClick(s); });
    PublishHandler<TNotifyEvent>("Play1Click", [this](TObject* s) { Play1Click(s); });
    PublishHandler<TNotifyEvent>("Pausa1Click", [this](TObject* s) { Pausa1Click(s); });
    PublishHandler<TNotifyEvent>("Stop1Click", [this](TObject* s) { Stop1Click(s); });
    PublishHandler<TNotifyEvent>("Button4Click", [this](TObject* s) { Button4Click(s); });
    PublishHandler<TNotifyEvent>("AboutBivoraPlayer1Click", [this](TObject* s) { AboutBivoraPlayer1Click(s); });
    PublishHandler<TNotifyEvent>("Esci1Click", [this](TObject* s) { Esci1Click(s); });
}
