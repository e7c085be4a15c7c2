#pragma once
// The GL functions the renderer calls, reached through a table that the
// window stack fills once it has a context. The renderer is linked into every
// run, but only a windowed one loads the GL library and binds its symbols: a
// headless start resolves none of them. Include this instead of <epoxy/gl.h>.
#include <epoxy/gl.h>

namespace engine {

// Each entry points at the GL library's own dispatch pointer, so a call goes
// exactly where the library sends it. Null until a context was made.
struct GlFunctions {
    PFNGLACTIVETEXTUREPROC* ActiveTexture = nullptr;
    PFNGLATTACHSHADERPROC* AttachShader = nullptr;
    PFNGLBINDBUFFERPROC* BindBuffer = nullptr;
    PFNGLBINDFRAMEBUFFERPROC* BindFramebuffer = nullptr;
    PFNGLBINDRENDERBUFFERPROC* BindRenderbuffer = nullptr;
    PFNGLBINDTEXTUREPROC* BindTexture = nullptr;
    PFNGLBINDVERTEXARRAYPROC* BindVertexArray = nullptr;
    PFNGLBLENDFUNCSEPARATEPROC* BlendFuncSeparate = nullptr;
    PFNGLBLITFRAMEBUFFERPROC* BlitFramebuffer = nullptr;
    PFNGLBUFFERDATAPROC* BufferData = nullptr;
    PFNGLBUFFERSUBDATAPROC* BufferSubData = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC* CheckFramebufferStatus = nullptr;
    PFNGLCLEARPROC* Clear = nullptr;
    PFNGLCLEARCOLORPROC* ClearColor = nullptr;
    PFNGLCOMPILESHADERPROC* CompileShader = nullptr;
    PFNGLCREATEPROGRAMPROC* CreateProgram = nullptr;
    PFNGLCREATESHADERPROC* CreateShader = nullptr;
    PFNGLCULLFACEPROC* CullFace = nullptr;
    PFNGLDELETEBUFFERSPROC* DeleteBuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC* DeleteFramebuffers = nullptr;
    PFNGLDELETEPROGRAMPROC* DeleteProgram = nullptr;
    PFNGLDELETERENDERBUFFERSPROC* DeleteRenderbuffers = nullptr;
    PFNGLDELETESHADERPROC* DeleteShader = nullptr;
    PFNGLDELETETEXTURESPROC* DeleteTextures = nullptr;
    PFNGLDELETEVERTEXARRAYSPROC* DeleteVertexArrays = nullptr;
    PFNGLDEPTHFUNCPROC* DepthFunc = nullptr;
    PFNGLDEPTHMASKPROC* DepthMask = nullptr;
    PFNGLDISABLEPROC* Disable = nullptr;
    PFNGLDRAWBUFFERPROC* DrawBuffer = nullptr;
    PFNGLDRAWELEMENTSPROC* DrawElements = nullptr;
    PFNGLDRAWELEMENTSINSTANCEDPROC* DrawElementsInstanced = nullptr;
    PFNGLENABLEPROC* Enable = nullptr;
    PFNGLENABLEVERTEXATTRIBARRAYPROC* EnableVertexAttribArray = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC* FramebufferRenderbuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC* FramebufferTexture2D = nullptr;
    PFNGLFRONTFACEPROC* FrontFace = nullptr;
    PFNGLGENBUFFERSPROC* GenBuffers = nullptr;
    PFNGLGENFRAMEBUFFERSPROC* GenFramebuffers = nullptr;
    PFNGLGENRENDERBUFFERSPROC* GenRenderbuffers = nullptr;
    PFNGLGENTEXTURESPROC* GenTextures = nullptr;
    PFNGLGENVERTEXARRAYSPROC* GenVertexArrays = nullptr;
    PFNGLGETERRORPROC* GetError = nullptr;
    PFNGLGETINTEGERVPROC* GetIntegerv = nullptr;
    PFNGLGETPROGRAMINFOLOGPROC* GetProgramInfoLog = nullptr;
    PFNGLGETPROGRAMIVPROC* GetProgramiv = nullptr;
    PFNGLGETSHADERINFOLOGPROC* GetShaderInfoLog = nullptr;
    PFNGLGETSHADERIVPROC* GetShaderiv = nullptr;
    PFNGLGETSTRINGPROC* GetString = nullptr;
    PFNGLGETUNIFORMLOCATIONPROC* GetUniformLocation = nullptr;
    PFNGLLINKPROGRAMPROC* LinkProgram = nullptr;
    PFNGLPIXELSTOREIPROC* PixelStorei = nullptr;
    PFNGLPOLYGONOFFSETPROC* PolygonOffset = nullptr;
    PFNGLREADBUFFERPROC* ReadBuffer = nullptr;
    PFNGLREADPIXELSPROC* ReadPixels = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC* RenderbufferStorage = nullptr;
    PFNGLRENDERBUFFERSTORAGEMULTISAMPLEPROC* RenderbufferStorageMultisample = nullptr;
    PFNGLSCISSORPROC* Scissor = nullptr;
    PFNGLSHADERSOURCEPROC* ShaderSource = nullptr;
    PFNGLTEXIMAGE2DPROC* TexImage2D = nullptr;
    PFNGLTEXPARAMETERIPROC* TexParameteri = nullptr;
    PFNGLUNIFORM1FPROC* Uniform1f = nullptr;
    PFNGLUNIFORM1IPROC* Uniform1i = nullptr;
    PFNGLUNIFORM2FPROC* Uniform2f = nullptr;
    PFNGLUNIFORM2FVPROC* Uniform2fv = nullptr;
    PFNGLUNIFORM3FVPROC* Uniform3fv = nullptr;
    PFNGLUNIFORMMATRIX4FVPROC* UniformMatrix4fv = nullptr;
    PFNGLUSEPROGRAMPROC* UseProgram = nullptr;
    PFNGLVERTEXATTRIBDIVISORPROC* VertexAttribDivisor = nullptr;
    PFNGLVERTEXATTRIBPOINTERPROC* VertexAttribPointer = nullptr;
    PFNGLVIEWPORTPROC* Viewport = nullptr;
    bool (*hasExtension)(const char* extension) = nullptr;
    int (*version)() = nullptr;
};

extern GlFunctions glTable;

}  // namespace engine

#undef glActiveTexture
#define glActiveTexture (*engine::glTable.ActiveTexture)
#undef glAttachShader
#define glAttachShader (*engine::glTable.AttachShader)
#undef glBindBuffer
#define glBindBuffer (*engine::glTable.BindBuffer)
#undef glBindFramebuffer
#define glBindFramebuffer (*engine::glTable.BindFramebuffer)
#undef glBindRenderbuffer
#define glBindRenderbuffer (*engine::glTable.BindRenderbuffer)
#undef glBindTexture
#define glBindTexture (*engine::glTable.BindTexture)
#undef glBindVertexArray
#define glBindVertexArray (*engine::glTable.BindVertexArray)
#undef glBlendFuncSeparate
#define glBlendFuncSeparate (*engine::glTable.BlendFuncSeparate)
#undef glBlitFramebuffer
#define glBlitFramebuffer (*engine::glTable.BlitFramebuffer)
#undef glBufferData
#define glBufferData (*engine::glTable.BufferData)
#undef glBufferSubData
#define glBufferSubData (*engine::glTable.BufferSubData)
#undef glCheckFramebufferStatus
#define glCheckFramebufferStatus (*engine::glTable.CheckFramebufferStatus)
#undef glClear
#define glClear (*engine::glTable.Clear)
#undef glClearColor
#define glClearColor (*engine::glTable.ClearColor)
#undef glCompileShader
#define glCompileShader (*engine::glTable.CompileShader)
#undef glCreateProgram
#define glCreateProgram (*engine::glTable.CreateProgram)
#undef glCreateShader
#define glCreateShader (*engine::glTable.CreateShader)
#undef glCullFace
#define glCullFace (*engine::glTable.CullFace)
#undef glDeleteBuffers
#define glDeleteBuffers (*engine::glTable.DeleteBuffers)
#undef glDeleteFramebuffers
#define glDeleteFramebuffers (*engine::glTable.DeleteFramebuffers)
#undef glDeleteProgram
#define glDeleteProgram (*engine::glTable.DeleteProgram)
#undef glDeleteRenderbuffers
#define glDeleteRenderbuffers (*engine::glTable.DeleteRenderbuffers)
#undef glDeleteShader
#define glDeleteShader (*engine::glTable.DeleteShader)
#undef glDeleteTextures
#define glDeleteTextures (*engine::glTable.DeleteTextures)
#undef glDeleteVertexArrays
#define glDeleteVertexArrays (*engine::glTable.DeleteVertexArrays)
#undef glDepthFunc
#define glDepthFunc (*engine::glTable.DepthFunc)
#undef glDepthMask
#define glDepthMask (*engine::glTable.DepthMask)
#undef glDisable
#define glDisable (*engine::glTable.Disable)
#undef glDrawBuffer
#define glDrawBuffer (*engine::glTable.DrawBuffer)
#undef glDrawElements
#define glDrawElements (*engine::glTable.DrawElements)
#undef glDrawElementsInstanced
#define glDrawElementsInstanced (*engine::glTable.DrawElementsInstanced)
#undef glEnable
#define glEnable (*engine::glTable.Enable)
#undef glEnableVertexAttribArray
#define glEnableVertexAttribArray (*engine::glTable.EnableVertexAttribArray)
#undef glFramebufferRenderbuffer
#define glFramebufferRenderbuffer (*engine::glTable.FramebufferRenderbuffer)
#undef glFramebufferTexture2D
#define glFramebufferTexture2D (*engine::glTable.FramebufferTexture2D)
#undef glFrontFace
#define glFrontFace (*engine::glTable.FrontFace)
#undef glGenBuffers
#define glGenBuffers (*engine::glTable.GenBuffers)
#undef glGenFramebuffers
#define glGenFramebuffers (*engine::glTable.GenFramebuffers)
#undef glGenRenderbuffers
#define glGenRenderbuffers (*engine::glTable.GenRenderbuffers)
#undef glGenTextures
#define glGenTextures (*engine::glTable.GenTextures)
#undef glGenVertexArrays
#define glGenVertexArrays (*engine::glTable.GenVertexArrays)
#undef glGetError
#define glGetError (*engine::glTable.GetError)
#undef glGetIntegerv
#define glGetIntegerv (*engine::glTable.GetIntegerv)
#undef glGetProgramInfoLog
#define glGetProgramInfoLog (*engine::glTable.GetProgramInfoLog)
#undef glGetProgramiv
#define glGetProgramiv (*engine::glTable.GetProgramiv)
#undef glGetShaderInfoLog
#define glGetShaderInfoLog (*engine::glTable.GetShaderInfoLog)
#undef glGetShaderiv
#define glGetShaderiv (*engine::glTable.GetShaderiv)
#undef glGetString
#define glGetString (*engine::glTable.GetString)
#undef glGetUniformLocation
#define glGetUniformLocation (*engine::glTable.GetUniformLocation)
#undef glLinkProgram
#define glLinkProgram (*engine::glTable.LinkProgram)
#undef glPixelStorei
#define glPixelStorei (*engine::glTable.PixelStorei)
#undef glPolygonOffset
#define glPolygonOffset (*engine::glTable.PolygonOffset)
#undef glReadBuffer
#define glReadBuffer (*engine::glTable.ReadBuffer)
#undef glReadPixels
#define glReadPixels (*engine::glTable.ReadPixels)
#undef glRenderbufferStorage
#define glRenderbufferStorage (*engine::glTable.RenderbufferStorage)
#undef glRenderbufferStorageMultisample
#define glRenderbufferStorageMultisample (*engine::glTable.RenderbufferStorageMultisample)
#undef glScissor
#define glScissor (*engine::glTable.Scissor)
#undef glShaderSource
#define glShaderSource (*engine::glTable.ShaderSource)
#undef glTexImage2D
#define glTexImage2D (*engine::glTable.TexImage2D)
#undef glTexParameteri
#define glTexParameteri (*engine::glTable.TexParameteri)
#undef glUniform1f
#define glUniform1f (*engine::glTable.Uniform1f)
#undef glUniform1i
#define glUniform1i (*engine::glTable.Uniform1i)
#undef glUniform2f
#define glUniform2f (*engine::glTable.Uniform2f)
#undef glUniform2fv
#define glUniform2fv (*engine::glTable.Uniform2fv)
#undef glUniform3fv
#define glUniform3fv (*engine::glTable.Uniform3fv)
#undef glUniformMatrix4fv
#define glUniformMatrix4fv (*engine::glTable.UniformMatrix4fv)
#undef glUseProgram
#define glUseProgram (*engine::glTable.UseProgram)
#undef glVertexAttribDivisor
#define glVertexAttribDivisor (*engine::glTable.VertexAttribDivisor)
#undef glVertexAttribPointer
#define glVertexAttribPointer (*engine::glTable.VertexAttribPointer)
#undef glViewport
#define glViewport (*engine::glTable.Viewport)
