/*
 * Turns GL calls written in the usual way, such as glClear(mask), into calls through the shared
 * engine::glTable. One macro list generates the table's fields here and the assignments in
 * LoadGlFunctions, so the two cannot drift apart. The defines at the end are written out by hand,
 * because a macro cannot produce another #define, and they take the place of the library's macros
 * of the same names. LoadGlFunctions has to run before the first GL call: until then the fields
 * are null and a call would dereference null.
 */
#pragma once
// The GL functions the renderer calls, reached through a table that the
// window stack fills once it has a context. The renderer is linked into every
// run, but only a windowed one loads the GL library and binds its symbols: a
// headless start resolves none of them. Include this instead of <epoxy/gl.h>.
#include <epoxy/gl.h>

namespace engine {

// Every GL function the renderer calls, by its name without "gl": the table
// below and its loader are both made from this one list.
#define GAME_GL_FUNCTIONS(X) \
    X(ActiveTexture) \
    X(AttachShader) \
    X(BindBuffer) \
    X(BindFramebuffer) \
    X(BindRenderbuffer) \
    X(BindTexture) \
    X(BindVertexArray) \
    X(BlendFuncSeparate) \
    X(BlitFramebuffer) \
    X(BufferData) \
    X(BufferSubData) \
    X(CheckFramebufferStatus) \
    X(Clear) \
    X(ClearColor) \
    X(CompileShader) \
    X(CreateProgram) \
    X(CreateShader) \
    X(CullFace) \
    X(DeleteBuffers) \
    X(DeleteFramebuffers) \
    X(DeleteProgram) \
    X(DeleteRenderbuffers) \
    X(DeleteShader) \
    X(DeleteTextures) \
    X(DeleteVertexArrays) \
    X(DepthFunc) \
    X(DepthMask) \
    X(Disable) \
    X(DrawBuffer) \
    X(DrawElements) \
    X(DrawElementsInstanced) \
    X(Enable) \
    X(EnableVertexAttribArray) \
    X(FramebufferRenderbuffer) \
    X(FramebufferTexture2D) \
    X(FrontFace) \
    X(GenBuffers) \
    X(GenFramebuffers) \
    X(GenRenderbuffers) \
    X(GenTextures) \
    X(GenVertexArrays) \
    X(GetError) \
    X(GetIntegerv) \
    X(GetProgramInfoLog) \
    X(GetProgramiv) \
    X(GetShaderInfoLog) \
    X(GetShaderiv) \
    X(GetString) \
    X(GetUniformLocation) \
    X(LinkProgram) \
    X(PixelStorei) \
    X(PolygonOffset) \
    X(ReadBuffer) \
    X(ReadPixels) \
    X(RenderbufferStorage) \
    X(RenderbufferStorageMultisample) \
    X(Scissor) \
    X(ShaderSource) \
    X(TexImage2D) \
    X(TexParameteri) \
    X(Uniform1f) \
    X(Uniform1i) \
    X(Uniform2f) \
    X(Uniform2fv) \
    X(Uniform3fv) \
    X(UniformMatrix4fv) \
    X(UseProgram) \
    X(VertexAttribDivisor) \
    X(VertexAttribPointer) \
    X(Viewport)

// Each entry points at the GL library's own dispatch pointer, so a call goes
// exactly where the library sends it. Null until a context was made. The
// types come from the library's declarations, which name no symbol.
struct GlFunctions {
// The library declares each epoxy_gl name as a variable holding a function pointer, so the added *
// makes the field a pointer to that pointer. Copying the function pointer instead would freeze its
// starting value, a resolver that the library replaces with the real entry point on first use.
// Pasting with ## also keeps the argument from being expanded as a macro.
#define GAME_GL_FIELD(name) decltype(epoxy_gl##name)* name = nullptr;
    // Expands to one field per list entry: X(Clear) becomes "decltype(epoxy_glClear)* Clear =
    // nullptr;". An entry that the library does not declare fails to compile here.
    GAME_GL_FUNCTIONS(GAME_GL_FIELD)
#undef GAME_GL_FIELD
    bool (*hasExtension)(const char* extension) = nullptr;
    // This and hasExtension are ordinary library functions, not dispatch variables, so one level
    // of pointer is enough and they stay outside the list; LoadGlFunctions assigns them by hand.
    // The result is ten times the major version plus the minor, so GL 3.3 gives 33.
    int (*version)() = nullptr;
};

// Defined once in GlFunctions.cpp, so a single fill serves every source file that includes this
// header. The initialisers are all null constants, which lets the table be set up before any
// dynamic initialisation runs.
extern GlFunctions glTable;

}  // namespace engine

#undef glActiveTexture
// The #undef before each define drops the library's macro, which would otherwise name its symbol
// directly and bring back the link dependency. The parentheses matter: without them the call's
// argument list would bind to the field before the * did. The engine:: prefix lets the macro
// expand correctly in code outside the namespace.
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
// As an example, glClear(GL_COLOR_BUFFER_BIT) becomes
// (*engine::glTable.Clear)(GL_COLOR_BUFFER_BIT): one load from the table, one from the library's
// pointer, then the call.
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
// Having an entry here only makes the call compile; whether the context supports it is a separate
// question, which the version and hasExtension fields can answer.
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
// Argument and return types pass through unchanged, since the field's type is taken from the
// library's own declaration; this one still returns const GLubyte*.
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
// A new GL function needs both an entry in the list and a pair of lines like this one. With the
// entry alone, calls would still compile but go through the library's macro and name its symbol;
// with the define alone, the first use fails to compile because the table has no such field.
#define glViewport (*engine::glTable.Viewport)
