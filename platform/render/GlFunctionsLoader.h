#pragma once
// Fills the renderer's GL table from the GL library. Only the window stack and
// the programs that make their own context include this: it is what links
// the library in.
#include "platform/render/GlFunctions.h"

namespace engine {

inline void LoadGlFunctions() {
    glTable.ActiveTexture = &epoxy_glActiveTexture;
    glTable.AttachShader = &epoxy_glAttachShader;
    glTable.BindBuffer = &epoxy_glBindBuffer;
    glTable.BindFramebuffer = &epoxy_glBindFramebuffer;
    glTable.BindRenderbuffer = &epoxy_glBindRenderbuffer;
    glTable.BindTexture = &epoxy_glBindTexture;
    glTable.BindVertexArray = &epoxy_glBindVertexArray;
    glTable.BlendFuncSeparate = &epoxy_glBlendFuncSeparate;
    glTable.BlitFramebuffer = &epoxy_glBlitFramebuffer;
    glTable.BufferData = &epoxy_glBufferData;
    glTable.BufferSubData = &epoxy_glBufferSubData;
    glTable.CheckFramebufferStatus = &epoxy_glCheckFramebufferStatus;
    glTable.Clear = &epoxy_glClear;
    glTable.ClearColor = &epoxy_glClearColor;
    glTable.CompileShader = &epoxy_glCompileShader;
    glTable.CreateProgram = &epoxy_glCreateProgram;
    glTable.CreateShader = &epoxy_glCreateShader;
    glTable.CullFace = &epoxy_glCullFace;
    glTable.DeleteBuffers = &epoxy_glDeleteBuffers;
    glTable.DeleteFramebuffers = &epoxy_glDeleteFramebuffers;
    glTable.DeleteProgram = &epoxy_glDeleteProgram;
    glTable.DeleteRenderbuffers = &epoxy_glDeleteRenderbuffers;
    glTable.DeleteShader = &epoxy_glDeleteShader;
    glTable.DeleteTextures = &epoxy_glDeleteTextures;
    glTable.DeleteVertexArrays = &epoxy_glDeleteVertexArrays;
    glTable.DepthFunc = &epoxy_glDepthFunc;
    glTable.DepthMask = &epoxy_glDepthMask;
    glTable.Disable = &epoxy_glDisable;
    glTable.DrawBuffer = &epoxy_glDrawBuffer;
    glTable.DrawElements = &epoxy_glDrawElements;
    glTable.DrawElementsInstanced = &epoxy_glDrawElementsInstanced;
    glTable.Enable = &epoxy_glEnable;
    glTable.EnableVertexAttribArray = &epoxy_glEnableVertexAttribArray;
    glTable.FramebufferRenderbuffer = &epoxy_glFramebufferRenderbuffer;
    glTable.FramebufferTexture2D = &epoxy_glFramebufferTexture2D;
    glTable.FrontFace = &epoxy_glFrontFace;
    glTable.GenBuffers = &epoxy_glGenBuffers;
    glTable.GenFramebuffers = &epoxy_glGenFramebuffers;
    glTable.GenRenderbuffers = &epoxy_glGenRenderbuffers;
    glTable.GenTextures = &epoxy_glGenTextures;
    glTable.GenVertexArrays = &epoxy_glGenVertexArrays;
    glTable.GetError = &epoxy_glGetError;
    glTable.GetIntegerv = &epoxy_glGetIntegerv;
    glTable.GetProgramInfoLog = &epoxy_glGetProgramInfoLog;
    glTable.GetProgramiv = &epoxy_glGetProgramiv;
    glTable.GetShaderInfoLog = &epoxy_glGetShaderInfoLog;
    glTable.GetShaderiv = &epoxy_glGetShaderiv;
    glTable.GetString = &epoxy_glGetString;
    glTable.GetUniformLocation = &epoxy_glGetUniformLocation;
    glTable.LinkProgram = &epoxy_glLinkProgram;
    glTable.PixelStorei = &epoxy_glPixelStorei;
    glTable.PolygonOffset = &epoxy_glPolygonOffset;
    glTable.ReadBuffer = &epoxy_glReadBuffer;
    glTable.ReadPixels = &epoxy_glReadPixels;
    glTable.RenderbufferStorage = &epoxy_glRenderbufferStorage;
    glTable.RenderbufferStorageMultisample = &epoxy_glRenderbufferStorageMultisample;
    glTable.Scissor = &epoxy_glScissor;
    glTable.ShaderSource = &epoxy_glShaderSource;
    glTable.TexImage2D = &epoxy_glTexImage2D;
    glTable.TexParameteri = &epoxy_glTexParameteri;
    glTable.Uniform1f = &epoxy_glUniform1f;
    glTable.Uniform1i = &epoxy_glUniform1i;
    glTable.Uniform2f = &epoxy_glUniform2f;
    glTable.Uniform2fv = &epoxy_glUniform2fv;
    glTable.Uniform3fv = &epoxy_glUniform3fv;
    glTable.UniformMatrix4fv = &epoxy_glUniformMatrix4fv;
    glTable.UseProgram = &epoxy_glUseProgram;
    glTable.VertexAttribDivisor = &epoxy_glVertexAttribDivisor;
    glTable.VertexAttribPointer = &epoxy_glVertexAttribPointer;
    glTable.Viewport = &epoxy_glViewport;
    glTable.hasExtension = &epoxy_has_gl_extension;
    glTable.version = &epoxy_gl_version;
}

}  // namespace engine
