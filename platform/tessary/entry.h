// How the host starts a general plug-in. The host finds the entry's name in the plug-in's
// property list resource (type "PIPL", id 16000) and calls it once, after the module's DllMain
// ran with the attach reason.
#pragma once

#include "platform/tessary/basic_suite.h"

// The plug-in's own file, as the host found it. STOR_New turns it into a file spec
// (STOR_FileRefRecord kind STOR_REF_PLUGIN_FILE).
typedef struct STOR_PluginFileOpaque* STOR_PluginFileRef;

#define QXGP_PLUGIN_MAJOR_VERSION 1
#define QXGP_PLUGIN_MINOR_VERSION 0

// Entry of a general plug-in.
//   basic: the basic suite, valid for the plug-in's life.
//   major_version, minor_version: QXGP_PLUGIN_*_VERSION of the host; host_flags: 0.
//   plugin_file: the plug-in's file; plugin_id: the id to pass to every call that asks for it.
//   global_refcon: the plug-in may store a value that the host passes back to its hooks.
// Returns 0 when the plug-in started; any other code: the host calls no hook of it and unloads it
// (the plug-in has shut itself down before returning).
typedef QXErr (*QXGP_PluginInitFunc)(const QXSP_BasicSuite1* basic, int32_t major_version, int32_t minor_version,
                                     int32_t host_flags, STOR_PluginFileRef plugin_file, QXGP_PluginID plugin_id,
                                     QXGP_GlobalRefcon* global_refcon);

// Property-list keys and the kind of a general plug-in (four-char codes, see win/pipl.h).
#define QXGP_PIPL_RESOURCE_ID 16000
#define QXGP_PIPL_VENDOR QX_FOUR_CHAR('4', 'Z', 'Q', 'X')
#define QXGP_PIPL_KIND QX_FOUR_CHAR('k', 'i', 'n', 'd')
#define QXGP_PIPL_NAME QX_FOUR_CHAR('n', 'a', 'm', 'e')
#define QXGP_PIPL_CATEGORY QX_FOUR_CHAR('c', 'a', 't', 'g')
#define QXGP_PIPL_VERSION QX_FOUR_CHAR('v', 'e', 'r', 's')
#define QXGP_PIPL_ENTRY_POINT QX_FOUR_CHAR('w', 'x', '8', '6')
#define QXGP_PIPL_FLAGS QX_FOUR_CHAR('q', 'x', 'F', 'L')
#define QXGP_PIPL_KIND_GENERAL QX_FOUR_CHAR('Q', 'X', 'g', 'x')
