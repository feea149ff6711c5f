/* The plug-in host's published record types and service signatures, declared
 * by their roles. Shared by the plug-in and by any host that loads it. */
#ifndef KQZ_PLATFORM_HOST_RECORDS_H
#define KQZ_PLATFORM_HOST_RECORDS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Opaque handles; null is nil. */
typedef struct REALobjectStruct REALobjectStruct;
typedef struct REALfolderItemStruct REALfolderItemStruct;
typedef struct REALstringStruct REALstringStruct;
typedef REALobjectStruct *REALobject;
typedef REALfolderItemStruct *REALfolderItem;
typedef REALstringStruct *REALstring;

typedef unsigned char RBBoolean;

/* Any registered function; the host casts it to the signature its
 * declaration gives. */
typedef void (*REALproc)(void);

/* Maps a service name to its entry point, or null when the host lacks it. */
typedef void *(*REALResolver)(const char *serviceName);

typedef struct REALattribute {
  const char *name;
  const char *value;
} REALattribute;

typedef struct REALmethodDefinition {
  REALproc function;
  REALproc setterFunction;
  const char *declaration;
  uint32_t mFlags;
  int32_t attributeCount;
  REALattribute *attributes;
} REALmethodDefinition;

typedef struct REALproperty {
  const char *name;
  const char *type;
  uint32_t mFlags;
  REALproc getter;
  REALproc setter;
  int32_t attributeCount;
  REALattribute *attributes;
} REALproperty;

typedef struct REALenum {
  const char *name;
  uint32_t mFlags;
  int32_t fieldCount;
  const char **fields;
} REALenum;

/* Instance life cycle of a class; the host runs constructors base first and
 * destructors derived first. */
typedef void (*REALinstanceProc)(REALobject instance);

typedef struct REALclassDefinition {
  int32_t version;
  const char *name;
  const char *superName;
  int32_t dataSize;
  REALinstanceProc constructor;
  REALinstanceProc destructor;
  REALproperty *properties;
  int64_t propertyCount;
  REALmethodDefinition *methods;
  int64_t methodCount;
  uint32_t mFlags;
  REALproperty *sharedProperties;
  int64_t sharedPropertyCount;
  REALmethodDefinition *sharedMethods;
  int64_t sharedMethodCount;
} REALclassDefinition;

typedef struct REALmoduleDefinition {
  int32_t version;
  const char *name;
  REALmethodDefinition *methods;
  int64_t methodCount;
  REALproperty *properties;
  int64_t propertyCount;
  REALenum *enums;
  int64_t enumCount;
  uint32_t mFlags;
} REALmoduleDefinition;

/* Signatures of the host services, by service name. */
typedef double (*REALGetRBVersionProc)(void);                     /* "REALGetRBVersion" */
typedef void (*RegisterPluginVersionProc)(int32_t recordVersion); /* "RegisterPluginVersion" */
typedef void (*PluginRegisterClassProc)(
    REALclassDefinition *); /* "PluginRegisterClass", "PluginRegisterClassExtension" */
typedef void (*PluginRegisterModuleProc)(REALmoduleDefinition *);   /* "PluginRegisterModule" */
typedef void (*PluginRegisterMethodProc)(REALmethodDefinition *);   /* "PluginRegisterMethod" */
typedef REALobject (*PluginNewInstanceProc)(const char *className); /* "PluginNewInstance" */
typedef void (*REALUnlockObjectProc)(REALobject);                   /* "REALUnlockObject" */
typedef RBBoolean (*REALGetPropValueStringProc)(REALobject, const char *,
                                                REALstring *); /* "REALGetPropValueString" */
typedef RBBoolean (*REALSetPropValueStringProc)(REALobject, const char *,
                                                REALstring); /* "REALSetPropValueString" */
typedef RBBoolean (*REALSetPropValueIntegerProc)(REALobject, const char *,
                                                 int64_t); /* "REALSetPropValueInteger" */
typedef void (*RuntimeRaiseExceptionProc)(REALobject);     /* "RuntimeRaiseException" */
typedef uint32_t (*REALGetStringEncodingProc)(REALstring); /* "REALGetStringEncoding" */
typedef void (*REALStringLockProc)(REALstring);            /* "REALLockString", "REALUnlockString" */
typedef const char *(*StringGetCStringProc)(REALstring);   /* "StringGetCString" */
typedef void *(*REALLoadGlobalMethodProc)(const char *module,
                                          const char *declaration); /* "REALLoadGlobalMethod" */
typedef int64_t (*LenBProc)(REALstring);                            /* "LenB( s as string ) as integer" */
typedef const void *(*REALGetStringCFStringProc)(REALstring,
                                                 RBBoolean); /* "REALGetStringCFString": a CFStringRef, +1 */
typedef REALstring (*REALBuildStringProc)(const void *bytes, int32_t length); /* "REALBuildString" */
typedef REALstring (*REALBuildStringWithEncodingProc)(const void *bytes, int32_t length,
                                                      uint32_t encoding); /* "REALBuildStringWithEncoding" */
typedef void (*REALSetStringEncodingProc)(REALstring, uint32_t);          /* "REALSetStringEncoding" */
typedef REALstring (*REALConvertStringProc)(REALstring, uint32_t);        /* "REALConvertString" */

/* The one exported entry point of a plug-in. */
typedef void (*REALPluginMainProc)(REALResolver resolver);

/* Every object handle points to a header of this size; the instance data of
 * the class chain follows it, base class first. */
enum { kREALObjectHeaderSize = 48 };

#ifdef __cplusplus
}
#endif

#endif
