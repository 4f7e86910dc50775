// The general plug-in suites of Tessary. Each suite is a struct of function pointers whose slot
// order is part of the interface (slot numbers are given in the comments); slots that this host
// does not offer hold a function that returns QX_ERR_UNSUPPORTED, so the layout stays stable as
// later hosts fill them. Every call returns a host error code (0 success). Output pointers must
// not be null unless a comment says otherwise; on failure outputs are left as they were.
#pragma once

#include "platform/tessary/qx_types.h"

typedef QXErr (*QXGP_ReservedFunc)(void);

// Name buffers are fixed-size and always zero-terminated; a name longer than its buffer is cut
// at a character boundary (names are UTF-8).
#define QXGP_MAX_PROJ_NAME_SIZE 256
#define QXGP_MAX_ITEM_NAME_SIZE 256
#define QXGP_MAX_LAYER_NAME_SIZE 116
#define QXGP_MAX_MASK_NAME_SIZE 116
#define QXGP_MAX_EFFECT_NAME_SIZE 176
#define QXGP_MAX_EFFECT_MATCH_NAME_SIZE 64
#define QXGP_MAX_MENU_TEXT_SIZE 256

typedef struct QXGP_ColorVal {
  double alpha, red, green, blue;  // 0 to 1
} QXGP_ColorVal;

typedef struct QXGP_Matrix4 {
  double mat[4][4];  // row vectors: a point (x, y, z, 1) times the matrix; row 3 is the translation
} QXGP_Matrix4;

// ---- "QXGP Proj Suite" version 2 ----
#define QXGP_PROJ_SUITE "QXGP Proj Suite"
#define QXGP_PROJ_SUITE_VERSION 2
typedef struct QXGP_ProjSuite2 {
  QXErr (*GetNumProjects)(int32_t* num);                                 // 0: 1 while a project is open
  QXErr (*GetProjectByIndex)(int32_t index, QXGP_ProjectH* proj);        // 1: index 0 is the open project
  QXErr (*GetProjectName)(QXGP_ProjectH proj, char name[QXGP_MAX_PROJ_NAME_SIZE]);  // 2
} QXGP_ProjSuite2;

// ---- "QXGP Item Suite" version 3 ----
#define QXGP_ITEM_SUITE "QXGP Item Suite"
#define QXGP_ITEM_SUITE_VERSION 3
enum { QXGP_ItemType_NONE = 0, QXGP_ItemType_FOLDER = 1, QXGP_ItemType_COMP = 2, QXGP_ItemType_FOOTAGE = 4 };
typedef struct QXGP_ItemSuite3 {
  QXErr (*GetFirstProjItem)(QXGP_ProjectH proj, QXGP_ItemH* item);                  // 0
  QXErr (*GetActiveItem)(QXGP_ItemH* item);                                          // 1: null when none is active
  QXGP_ReservedFunc reserved2, reserved3;
  QXErr (*GetItemType)(QXGP_ItemH item, int32_t* type);                             // 4: QXGP_ItemType_*
  QXGP_ReservedFunc reserved5;
  QXErr (*GetItemName)(QXGP_ItemH item, char name[QXGP_MAX_ITEM_NAME_SIZE]);        // 6
  QXGP_ReservedFunc reserved7, reserved8, reserved9, reserved10, reserved11, reserved12;
  QXErr (*GetItemDimensions)(QXGP_ItemH item, int32_t* width, int32_t* height);      // 13: pixels
  QXGP_ReservedFunc reserved14, reserved15;
  // 16: the colour of a solid footage item; QX_ERR_STRUCT for any other item.
  QXErr (*GetItemSolidColor)(QXGP_ItemH item, QXGP_ColorVal* color);
} QXGP_ItemSuite3;

// ---- "QXGP Comp Suite" version 4 ----
#define QXGP_COMP_SUITE "QXGP Comp Suite"
#define QXGP_COMP_SUITE_VERSION 4
enum { QXGP_CompFlag_SHOW_ALL_HIDDEN = 0x1, QXGP_CompFlag_ENABLE_MOTION_BLUR = 0x8, QXGP_CompFlag_ENABLE_FRAME_BLENDING = 0x10 };
typedef struct QXGP_CompSuite4 {
  QXErr (*GetCompFromItem)(QXGP_ItemH item, QXGP_CompH* comp);   // 0: null when the item is no composition
  QXErr (*GetItemFromComp)(QXGP_CompH comp, QXGP_ItemH* item);   // 1
  QXGP_ReservedFunc reserved2;
  QXErr (*GetCompBGColor)(QXGP_CompH comp, QXGP_ColorVal* color);  // 3: alpha is always 1
  QXErr (*GetCompFlags)(QXGP_CompH comp, int32_t* flags);          // 4: QXGP_CompFlag_*
  QXErr (*GetCompFramerate)(QXGP_CompH comp, double* fps);         // 5
  QXGP_ReservedFunc reserved6, reserved7;
  QXErr (*GetCompWorkAreaStart)(QXGP_CompH comp, Z_Time* start);       // 8: composition time
  QXErr (*GetCompWorkAreaDuration)(QXGP_CompH comp, Z_Time* duration); // 9
} QXGP_CompSuite4;

// ---- "QXGP Layer Suite" version 5 ----
#define QXGP_LAYER_SUITE "QXGP Layer Suite"
#define QXGP_LAYER_SUITE_VERSION 5
enum {
  QXGP_LayerFlag_VIDEO_ACTIVE = 0x1,
  QXGP_LayerFlag_AUDIO_ACTIVE = 0x2,
  QXGP_LayerFlag_EFFECTS_ACTIVE = 0x4,
  QXGP_LayerFlag_MOTION_BLUR = 0x8,
  QXGP_LayerFlag_ADJUSTMENT_LAYER = 0x200,
  QXGP_LayerFlag_LAYER_IS_3D = 0x800,
  // Set on a layer the host keeps out of every render (a guide layer); the exporter treats such a
  // layer as never active.
  QXGP_LayerFlag_GUIDE_LAYER = 0x8000,
};
enum { QXGP_ObjectType_AV = 0, QXGP_ObjectType_LIGHT = 1, QXGP_ObjectType_CAMERA = 2, QXGP_ObjectType_TEXT = 3, QXGP_ObjectType_SHAPE = 4 };
enum { QXGP_Quality_WIREFRAME = 0, QXGP_Quality_DRAFT = 1, QXGP_Quality_BEST = 2 };
// Transfer modes (blending of a layer onto those below it).
enum {
  QXGP_Xfer_COPY = 0, QXGP_Xfer_BEHIND = 1, QXGP_Xfer_NORMAL = 2, QXGP_Xfer_DISSOLVE = 3, QXGP_Xfer_ADD = 4,
  QXGP_Xfer_MULTIPLY = 5, QXGP_Xfer_SCREEN = 6, QXGP_Xfer_OVERLAY = 7, QXGP_Xfer_SOFT_LIGHT = 8,
  QXGP_Xfer_HARD_LIGHT = 9, QXGP_Xfer_DARKEN = 10, QXGP_Xfer_LIGHTEN = 11, QXGP_Xfer_DIFFERENCE = 12,
  QXGP_Xfer_HUE = 13, QXGP_Xfer_SATURATION = 14, QXGP_Xfer_COLOR = 15, QXGP_Xfer_LUMINOSITY = 16,
  // the four matte modes a track matte puts on the layer it cuts out
  QXGP_Xfer_ALPHA_MATTE = 0x11, QXGP_Xfer_ALPHA_INVERTED_MATTE = 0x12, QXGP_Xfer_LUMA_MATTE = 0x13,
  QXGP_Xfer_LUMA_INVERTED_MATTE = 0x14,
};
typedef struct QXGP_LayerSuite5 {
  QXErr (*GetCompNumLayers)(QXGP_CompH comp, int32_t* num);                                 // 0
  QXErr (*GetCompLayerByIndex)(QXGP_CompH comp, int32_t index, QXGP_LayerH* layer);         // 1: 0 is the top layer
  QXGP_ReservedFunc reserved2;
  QXErr (*GetLayerIndex)(QXGP_LayerH layer, int32_t* index);                                // 3
  QXErr (*GetLayerSourceItem)(QXGP_LayerH layer, QXGP_ItemH* source);                       // 4: null for a text layer
  QXErr (*GetLayerParentComp)(QXGP_LayerH layer, QXGP_CompH* comp);                         // 5
  // 6: the layer's own name (empty when the user gave none) and its source's name; either
  // buffer may be null.
  QXErr (*GetLayerName)(QXGP_LayerH layer, char name[QXGP_MAX_LAYER_NAME_SIZE], char source_name[QXGP_MAX_LAYER_NAME_SIZE]);
  QXErr (*GetLayerQuality)(QXGP_LayerH layer, int32_t* quality);                            // 7: QXGP_Quality_*
  QXGP_ReservedFunc reserved8;
  QXErr (*GetLayerFlags)(QXGP_LayerH layer, int32_t* flags);                                // 9: QXGP_LayerFlag_*
  QXGP_ReservedFunc reserved10;
  // 11: the video switch; off for a layer of sound footage and for a layer that is the track
  // matte of the layer below it (the host shows a matte only through that layer).
  QXErr (*IsVideoActive)(QXGP_LayerH layer, uint8_t* active);
  QXGP_ReservedFunc reserved12, reserved13, reserved14, reserved15, reserved16, reserved17, reserved18, reserved19, reserved20;
  QXErr (*GetLayerTransferMode)(QXGP_LayerH layer, int32_t* mode);                          // 21: QXGP_Xfer_*
  QXGP_ReservedFunc reserved22, reserved23, reserved24, reserved25, reserved26;
  QXErr (*GetLayerObjectType)(QXGP_LayerH layer, int32_t* type);                            // 27: QXGP_ObjectType_*
  QXGP_ReservedFunc reserved28;
  QXErr (*IsLayer2D)(QXGP_LayerH layer, uint8_t* is_2d);                                    // 29: 0 for a 3-D layer
  QXGP_ReservedFunc reserved30, reserved31;
  QXErr (*HasTrackMatte)(QXGP_LayerH layer, uint8_t* has);                                  // 32
  // 33: layer time = composition time - the layer's start time.
  QXErr (*ConvertCompToLayerTime)(QXGP_LayerH layer, const Z_Time* comp_time, Z_Time* layer_time);
  QXGP_ReservedFunc reserved34, reserved35;
  // 36: the layer's transform at a composition time: anchor, scale, rotation, position, in that
  // order, as row-vector matrices (layer pixels to composition pixels).
  QXErr (*GetLayerToWorldXform)(QXGP_LayerH layer, const Z_Time* comp_time, QXGP_Matrix4* xform);
} QXGP_LayerSuite5;

// ---- "QXGP Footage Suite" version 3 ----
#define QXGP_FOOTAGE_SUITE "QXGP Footage Suite"
#define QXGP_FOOTAGE_SUITE_VERSION 3
// File types of main footage (four-char codes).
#define QXGP_FileType_SOLID QX_FOUR_CHAR('S', 'o', 'l', 'i')
#define QXGP_FileType_DRAFTON QX_FOUR_CHAR('T', 'E', 'X', 'T')
#define QXGP_FileType_PNG QX_FOUR_CHAR('P', 'N', 'G', 'f')
#define QXGP_FileType_JPEG QX_FOUR_CHAR('J', 'P', 'E', 'G')
#define QXGP_FileType_WAVE QX_FOUR_CHAR('W', 'A', 'V', 'E')
#define QXGP_FileType_STILL_SEQUENCE QX_FOUR_CHAR('S', 'e', 'q', ' ')
typedef struct QXGP_FootageSuite3 {
  QXErr (*GetMainFootageFromItem)(QXGP_ItemH item, QXGP_FootageH* footage);   // 0: QX_ERR_STRUCT unless a footage item
  // 1: the main footage's file type (QXGP_FileType_*): the fact the exporter needs to tell solids
  // and Drafton artwork from rendered footage.
  QXErr (*GetFootageFileType)(QXGP_FootageH footage, uint32_t* file_type);
} QXGP_FootageSuite3;

// ---- "QXGP Effect Suite" version 1 ----
#define QXGP_EFFECT_SUITE "QXGP Effect Suite"
#define QXGP_EFFECT_SUITE_VERSION 1
enum { QXGP_EffectFlag_ACTIVE = 0x1, QXGP_EffectFlag_AUDIO_ONLY = 0x2, QXGP_EffectFlag_AUDIO_TOO = 0x4 };
typedef struct QXGP_EffectSuite1 {
  QXErr (*GetLayerNumEffects)(QXGP_LayerH layer, int32_t* num);                                                 // 0
  // 1: a new reference to the effect; give it back with DisposeEffect.
  QXErr (*GetLayerEffectByIndex)(QXGP_PluginID plugin, QXGP_LayerH layer, int32_t index, QXGP_EffectRefH* effect);
  QXErr (*GetInstalledKeyFromLayerEffect)(QXGP_EffectRefH effect, QXGP_InstalledEffectKey* key);             // 2
  QXGP_ReservedFunc reserved3;
  QXErr (*GetEffectFlags)(QXGP_EffectRefH effect, int32_t* flags);                                            // 4: QXGP_EffectFlag_*
  QXGP_ReservedFunc reserved5, reserved6;
  // 7: sends a command record to the effect at a layer time; the effect answers in the record.
  // QX_ERR_UNSUPPORTED when the effect speaks no command protocol.
  QXErr (*EffectCallGeneric)(QXGP_PluginID plugin, QXGP_EffectRefH effect, const Z_Time* layer_time, void* record);
  QXErr (*DisposeEffect)(QXGP_EffectRefH effect);                                                             // 8
  QXGP_ReservedFunc reserved9, reserved10, reserved11, reserved12;
  QXErr (*GetEffectName)(QXGP_InstalledEffectKey key, char name[QXGP_MAX_EFFECT_NAME_SIZE]);                  // 13: display name
  QXErr (*GetEffectMatchName)(QXGP_InstalledEffectKey key, char name[QXGP_MAX_EFFECT_MATCH_NAME_SIZE]);      // 14
} QXGP_EffectSuite1;

// ---- "QXGP Stream Suite" version 7 ----
#define QXGP_STREAM_SUITE "QXGP Stream Suite"
#define QXGP_STREAM_SUITE_VERSION 7
enum {  // layer streams
  QXGP_LayerStream_ANCHORPOINT = 0,
  QXGP_LayerStream_POSITION = 1,
  QXGP_LayerStream_SCALE = 2,
  QXGP_LayerStream_ROTATION = 3,
  QXGP_LayerStream_OPACITY = 4,   // percent, 100 opaque
  QXGP_LayerStream_AUDIO = 5,
  QXGP_LayerStream_MARKER = 6,    // one keyframe per layer marker
};
enum {  // mask streams
  QXGP_MaskStream_OUTLINE = 400,
  QXGP_MaskStream_OPACITY = 401,  // percent
  QXGP_MaskStream_FEATHER = 402,  // two values, pixels
  QXGP_MaskStream_EXPANSION = 403,
};
enum { QXGP_LTimeMode_LayerTime = 0, QXGP_LTimeMode_CompTime = 1 };
typedef union QXGP_StreamVal {
  double one_d;
  double two_d[2];
  double three_d[3];
  QXGP_ColorVal color;
  QXGP_MaskOutlineValH mask;
} QXGP_StreamVal;
typedef struct QXGP_StreamValue {
  QXGP_StreamRefH stream;
  QXGP_StreamVal val;
} QXGP_StreamValue;
typedef struct QXGP_StreamSuite7 {
  QXGP_ReservedFunc reserved0, reserved1, reserved2;
  // 3: a new reference to a layer stream (QXGP_LayerStream_*); give it back with DisposeStream.
  QXErr (*GetNewLayerStream)(QXGP_PluginID plugin, QXGP_LayerH layer, int32_t which, QXGP_StreamRefH* stream);
  QXGP_ReservedFunc reserved4, reserved5;
  QXErr (*GetNewMaskStream)(QXGP_PluginID plugin, QXGP_MaskRefH mask, int32_t which, QXGP_StreamRefH* stream);  // 6
  QXErr (*DisposeStream)(QXGP_StreamRefH stream);                                                                // 7
  QXGP_ReservedFunc reserved8, reserved9, reserved10, reserved11, reserved12;
  // 13: the stream's value at a time (QXGP_LTimeMode_*). A mask outline value owns an outline:
  // give every value back with DisposeStreamValue. pre_expression is not read.
  QXErr (*GetNewStreamValue)(QXGP_PluginID plugin, QXGP_StreamRefH stream, int32_t time_mode, const Z_Time* time,
                             uint8_t pre_expression, QXGP_StreamValue* value);
  QXErr (*DisposeStreamValue)(QXGP_StreamValue* value);                                                          // 14
} QXGP_StreamSuite7;

// ---- "QXGP Keyframe Suite" version 1 ----
#define QXGP_KEYFRAME_SUITE "QXGP Keyframe Suite"
#define QXGP_KEYFRAME_SUITE_VERSION 1
typedef struct QXGP_KeyframeSuite1 {
  // 0: the number of keyframes; 0 for a stream that does not change (a marker stream: its markers).
  QXErr (*GetStreamNumKFs)(QXGP_StreamRefH stream, int32_t* num);
} QXGP_KeyframeSuite1;

// ---- "QXGP Layer Mask Suite" version 2 ----
#define QXGP_LAYER_MASK_SUITE "QXGP Layer Mask Suite"
#define QXGP_LAYER_MASK_SUITE_VERSION 2
enum { QXGP_MaskMode_NONE = 0, QXGP_MaskMode_ADD = 1, QXGP_MaskMode_SUBTRACT = 2, QXGP_MaskMode_INTERSECT = 3,
       QXGP_MaskMode_LIGHTEN = 4, QXGP_MaskMode_DARKEN = 5, QXGP_MaskMode_DIFFERENCE = 6 };
typedef struct QXGP_LayerMaskSuite2 {
  QXErr (*GetLayerNumMasks)(QXGP_LayerH layer, int32_t* num);                                  // 0
  QXErr (*GetLayerMaskByIndex)(QXGP_LayerH layer, int32_t index, QXGP_MaskRefH* mask);         // 1: a new reference
  QXErr (*DisposeMask)(QXGP_MaskRefH mask);                                                    // 2
  QXErr (*GetMaskInvert)(QXGP_MaskRefH mask, uint8_t* inverted);                               // 3
  QXErr (*GetMaskMode)(QXGP_MaskRefH mask, int32_t* mode);                                     // 4: QXGP_MaskMode_*
  QXErr (*GetMaskName)(QXGP_MaskRefH mask, char name[QXGP_MAX_MASK_NAME_SIZE]);                // 5
} QXGP_LayerMaskSuite2;

// ---- "QXGP Mask Outline Suite" version 2 ----
#define QXGP_MASK_OUTLINE_SUITE "QXGP Mask Outline Suite"
#define QXGP_MASK_OUTLINE_SUITE_VERSION 2
typedef struct QXGP_MaskVertex {
  double x, y;
  double tan_in_x, tan_in_y;    // offsets from the vertex
  double tan_out_x, tan_out_y;
} QXGP_MaskVertex;
typedef struct QXGP_MaskOutlineSuite2 {
  QXErr (*IsMaskOutlineOpen)(QXGP_MaskOutlineValH outline, uint8_t* open);       // 0
  // 1: segments of the outline: the vertex count for a closed outline, one less for an open one.
  QXErr (*GetMaskOutlineNumSegments)(QXGP_MaskOutlineValH outline, int32_t* num);
  // 2: vertex 0 .. num segments; for a closed outline index num answers vertex 0 again.
  QXErr (*GetMaskOutlineVertexInfo)(QXGP_MaskOutlineValH outline, int32_t index, QXGP_MaskVertex* vertex);
} QXGP_MaskOutlineSuite2;

// ---- "QXGP Utility Suite" version 3 ----
#define QXGP_UTILITY_SUITE "QXGP Utility Suite"
#define QXGP_UTILITY_SUITE_VERSION 3
typedef struct QXGP_UtilitySuite3 {
  // 0: shows a message to the user in the plug-in's name (here: one line on the terminal).
  QXErr (*ReportError)(QXGP_PluginID plugin, const char* message);
} QXGP_UtilitySuite3;

// ---- "QXGP Memory Suite" version 1 ----
#define QXGP_MEMORY_SUITE "QXGP Memory Suite"
#define QXGP_MEMORY_SUITE_VERSION 1
enum { QXGP_MemFlag_NONE = 0, QXGP_MemFlag_CLEAR = 1 };
typedef struct QXGP_MemorySuite1 {
  // 0: a movable block of size bytes, named for the host's memory report; flags QXGP_MemFlag_CLEAR
  // zero-fills it. QX_ERR_OUT_OF_MEMORY when it cannot be had.
  QXErr (*NewMemHandle)(QXGP_PluginID plugin, const char* what, size_t size, int32_t flags, QXGP_MemHandle* handle);
  QXErr (*FreeMemHandle)(QXGP_MemHandle handle);                       // 1: null is accepted
  QXErr (*LockMemHandle)(QXGP_MemHandle handle, void** ptr);           // 2: locks nest
  QXErr (*UnlockMemHandle)(QXGP_MemHandle handle);                     // 3
  QXErr (*GetMemHandleSize)(QXGP_MemHandle handle, size_t* size);      // 4
  // 5: keeps the contents up to the smaller size; QX_ERR_PARAMETER while the handle is locked.
  QXErr (*ResizeMemHandle)(const char* what, size_t new_size, QXGP_MemHandle handle);
} QXGP_MemorySuite1;

// ---- "QXGP Persistent Data Suite" version 1 ----
#define QXGP_PERSISTENT_DATA_SUITE "QXGP Persistent Data Suite"
#define QXGP_PERSISTENT_DATA_SUITE_VERSION 1
typedef struct QXGP_PersistentDataSuite1 {
  QXErr (*GetApplicationBlob)(QXGP_PersistentBlobH* blob);   // 0: the application's preferences
  QXGP_ReservedFunc reserved1, reserved2;
  // 3: *exists is 1 when section/key holds a value, else 0.
  QXErr (*DoesKeyExist)(QXGP_PersistentBlobH blob, const char* section, const char* key, uint8_t* exists);
  QXGP_ReservedFunc reserved4, reserved5, reserved6, reserved7;
  // 8: the text stored under section/key, or default_value when there is none; always
  // zero-terminated in result (buf_size bytes). actual_size (may be null) receives the stored
  // length plus one. QX_ERR_BUFFER when the text had to be cut.
  QXErr (*GetString)(QXGP_PersistentBlobH blob, const char* section, const char* key, const char* default_value,
                     uint32_t buf_size, char* result, uint32_t* actual_size);
  QXGP_ReservedFunc reserved9, reserved10, reserved11, reserved12;
  // 13: stores the text; the preferences file is rewritten (whole, through a temporary file).
  QXErr (*SetString)(QXGP_PersistentBlobH blob, const char* section, const char* key, const char* value);
} QXGP_PersistentDataSuite1;

// ---- "QXGP Command Suite" version 1 ----
#define QXGP_COMMAND_SUITE "QXGP Command Suite"
#define QXGP_COMMAND_SUITE_VERSION 1
enum { QXGP_Menu_FILE = 1, QXGP_Menu_EXPORT = 13 };
enum { QXGP_MENU_INSERT_AT_BOTTOM = -1 };
typedef struct QXGP_CommandSuite1 {
  QXErr (*GetUniqueCommand)(QXGP_Command* command);   // 0: a command number no one else has
  // 1: adds a menu entry; position -1 puts it at the bottom. The entry starts disabled; the
  // update-menu hooks enable it when it applies.
  QXErr (*InsertMenuCommand)(QXGP_Command command, const char* name, int32_t menu, int32_t position);
  QXGP_ReservedFunc reserved2, reserved3;
  QXErr (*EnableCommand)(QXGP_Command command);       // 4
} QXGP_CommandSuite1;

// ---- "QXGP Register Suite" version 1 ----
#define QXGP_REGISTER_SUITE "QXGP Register Suite"
#define QXGP_REGISTER_SUITE_VERSION 1
// A command hook is called for every command the user runs (command 0 at registration means all);
// it sets *handled when it acted. Its result is shown to the user as the command's outcome.
typedef QXErr (*QXGP_CommandHook)(QXGP_GlobalRefcon plugin_refcon, QXGP_CommandRefcon refcon, QXGP_Command command,
                                  int32_t hook_priority, uint8_t already_handled, uint8_t* handled);
// Called before a menu is shown, so that plug-ins enable their commands.
typedef QXErr (*QXGP_UpdateMenuHook)(QXGP_GlobalRefcon plugin_refcon, QXGP_UpdateMenuRefcon refcon, int32_t active_window);
// Called once when the host quits (or unloads the plug-in).
typedef QXErr (*QXGP_DeathHook)(QXGP_GlobalRefcon plugin_refcon, QXGP_DeathRefcon refcon);
typedef struct QXGP_RegisterSuite1 {
  QXErr (*RegisterCommandHook)(QXGP_PluginID plugin, int32_t hook_priority, QXGP_Command command, QXGP_CommandHook hook,
                               QXGP_CommandRefcon refcon);                                                       // 0
  QXErr (*RegisterUpdateMenuHook)(QXGP_PluginID plugin, QXGP_UpdateMenuHook hook, QXGP_UpdateMenuRefcon refcon); // 1
  QXErr (*RegisterDeathHook)(QXGP_PluginID plugin, QXGP_DeathHook hook, QXGP_DeathRefcon refcon);               // 2
} QXGP_RegisterSuite1;

// Suites the exporter acquires without calling into them yet; later hosts fill their slots.
#define QXGP_CANVAS_SUITE "QXGP Canvas Suite"
#define QXGP_CANVAS_SUITE_VERSION 9
#define QXGP_CAMERA_SUITE "QXGP Camera Suite"
#define QXGP_CAMERA_SUITE_VERSION 1
#define QXGP_QUERYXFORM_SUITE "QXGP QueryXform Suite"
#define QXGP_QUERYXFORM_SUITE_VERSION 1
#define QXGP_LIGHT_SUITE "QXGP Light Suite"
#define QXGP_LIGHT_SUITE_VERSION 1
#define QXGP_COMPOSITE_SUITE "QXGP Composite Suite"
#define QXGP_COMPOSITE_SUITE_VERSION 2
#define QXGP_TEXT_LAYER_SUITE "QXGP Text Layer Suite"
#define QXGP_TEXT_LAYER_SUITE_VERSION 1
typedef struct QXGP_PlaceholderSuite {
  QXGP_ReservedFunc reserved0;
} QXGP_PlaceholderSuite;
