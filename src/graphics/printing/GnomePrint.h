// The binding of the GNOME print libraries: "libgnomeprintui-2-2" (with the
// libgnomeprint it brings in) opened by name through the runtime's library
// loader on the first request, once per process. Printing is available only when
// the library opened and all 27 of its functions were found.
#pragma once

#include <glib-object.h>

#include <cstdint>

#include "runtime/strings/StringStorage.h"

typedef struct _GtkWidget GtkWidget;

namespace gnomeprint {

// The library's objects, opaque here.
using Job = void;
using Context = void;
using Config = void;

// A length unit of the configuration: its factor converts a length into points
// (1/72 inch) for the absolute units.
struct Unit {
  guint version;
  guint base;
  gdouble unitToBase;
  const guchar* name;
  const guchar* abbreviation;
  const guchar* plural;
  const guchar* abbreviationPlural;
};

// The functions, in lookup order.
struct Functions {
  Job* (*jobNew)(Config* config);
  Context* (*jobGetContext)(Job* job);
  gint (*beginPage)(Context* context, const guchar* name);
  gint (*showPage)(Context* context);
  gint (*moveTo)(Context* context, gdouble x, gdouble y);
  gint (*show)(Context* context, const guchar* text);
  gint (*jobClose)(Job* job);
  gint (*jobPrintToFile)(Job* job, const gchar* output);
  GtkWidget* (*dialogNew)(Job* job, const guchar* title, gint flags);
  Config* (*jobGetConfig)(Job* job);
  void (*configDump)(Config* config);
  gboolean (*configGetDouble)(Config* config, const guchar* key, gdouble* value);
  gboolean (*configGetInt)(Config* config, const guchar* key, gint* value);
  guchar* (*configGet)(Config* config, const guchar* key);
  void (*dialogConstructRangePage)(GtkWidget* dialog, gint flags, gint start, gint end, const guchar* currentLabel,
                                   const guchar* rangeLabel);
  GType (*dialogGetType)();
  gint (*dialogGetRangePage)(GtkWidget* dialog, gint* start, gint* end);
  gboolean (*configGetLength)(Config* config, const guchar* key, gdouble* value, const Unit** unit);
  gint (*jobPrint)(Job* job);
  gint (*rgbImage)(Context* context, const guchar* pixels, gint width, gint height, gint rowStride);
  void (*dialogConstruct)(GtkWidget* dialog, Job* job, const guchar* title, gint flags);
  gint (*gsave)(Context* context);
  gint (*grestore)(Context* context);
  gint (*concat)(Context* context, const gdouble* matrix);
  gint (*translate)(Context* context, gdouble x, gdouble y);
  gint (*rectStroked)(Context* context, gdouble x, gdouble y, gdouble width, gdouble height);
  gint (*lineStroked)(Context* context, gdouble x0, gdouble y0, gdouble x1, gdouble y1);
};

// The functions, nil until LoadGnomePrint has answered true.
const Functions* Library();

// How the binding opens the library: the runtime's loader unless a test installs
// another. Answers the previous one; nil restores the runtime's.
using Loader = void* (*)(const string& name);
Loader SetLoader(Loader loader);

}  // namespace gnomeprint

// True when printing is available; the library is probed on the first call only.
bool LoadGnomePrint();
