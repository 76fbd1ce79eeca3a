/*
 * Creates and deletes OpenGL ES objects, builds shader programs and reports GL errors to the log.
 * Each make function wraps a new GL name in its handle type, and buildProgram() goes from two
 * sources through compile() to a linked program. All of it needs a current GL context on the
 * calling thread.
 */
#include "platform/render/GlObjects.h"

#include "platform/core/Log.h"

#include <GLES3/gl3.h>

#include <string>
#include <vector>

namespace rc::gl {

// Like the other delete functions here, this does nothing for id 0, which GL ignores.
void deleteBuffer(unsigned id) {
    glDeleteBuffers(1, &id);
}
void deleteVertexArray(unsigned id) {
    glDeleteVertexArrays(1, &id);
}
void deleteTexture(unsigned id) {
    glDeleteTextures(1, &id);
}
void deleteRenderbuffer(unsigned id) {
    glDeleteRenderbuffers(1, &id);
}
void deleteFramebuffer(unsigned id) {
    glDeleteFramebuffers(1, &id);
}
void deleteProgram(unsigned id) {
    glDeleteProgram(id);
}

Buffer makeBuffer() {
    GLuint id = 0;
    glGenBuffers(1, &id);
    return Buffer(id);
}
VertexArray makeVertexArray() {
    GLuint id = 0;
    glGenVertexArrays(1, &id);
    return VertexArray(id);
}
Texture makeTexture() {
    GLuint id = 0;
    glGenTextures(1, &id);
    return Texture(id);
}
Renderbuffer makeRenderbuffer() {
    GLuint id = 0;
    glGenRenderbuffers(1, &id);
    return Renderbuffer(id);
}
Framebuffer makeFramebuffer() {
    GLuint id = 0;
    glGenFramebuffers(1, &id);
    return Framebuffer(id);
}

namespace {

// Returns 0 after logging the compiler's message. The version line must come first in a shader, so
// it is put in front here and `source` must not bring its own.
GLuint compile(GLenum kind, std::string_view label, std::string_view source) {
    const std::string full = std::string("#version 300 es\n") + std::string(source);
    GLuint shader = glCreateShader(kind);
    const char* text = full.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    GLint len = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &len);
    // The reported length includes the closing zero; at least one byte is kept so that log.data()
    // is a valid empty string when there is no message.
    std::vector<char> log(size_t(len > 1 ? len : 1), '\0');
    glGetShaderInfoLog(shader, GLsizei(log.size()), nullptr, log.data());
    logError(std::string("GL ") + (kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader \"" +
             std::string(label) + "\" does not compile: " + log.data());
    glDeleteShader(shader);
    return 0;
}

} // namespace

Program buildProgram(std::string_view label, std::string_view vertexSource, std::string_view fragmentSource) {
    GLuint vs = compile(GL_VERTEX_SHADER, label, vertexSource);
    // Compiled even if the vertex shader failed, so one run logs the errors of both.
    GLuint fs = compile(GL_FRAGMENT_SHADER, label, fragmentSource);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return Program();
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion and go away with the program, so this is right
    // whether or not the link succeeded.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        GLint len = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> log(size_t(len > 1 ? len : 1), '\0');
        glGetProgramInfoLog(program, GLsizei(log.size()), nullptr, log.data());
        logError("GL program \"" + std::string(label) + "\" does not link: " + log.data());
        glDeleteProgram(program);
        return Program();
    }
    return Program(program);
}

// Gives -1 for a name the linked program does not use, including one the compiler dropped; GL
// ignores values set at -1.
int uniform(const Program& program, const char* name) {
    return glGetUniformLocation(program.id(), name);
}

bool checkError(std::string_view where) {
    const GLenum e = glGetError();
    if (e == GL_NO_ERROR) return false;
    static const char* kHex = "0123456789abcdef";
    std::string code;
    // Writes four hex digits, highest first: 0x0502 becomes "0502".
    for (int shift = 12; shift >= 0; shift -= 4)
        code += kHex[(e >> shift) & 0xfu];
    logError("GL error 0x" + code + " at " + std::string(where));
    // GL can hold several error flags; the rest are cleared unlogged, so the next check does not
    // blame its own place for them.
    while (glGetError() != GL_NO_ERROR) {
    }
    return true;
}

} // namespace rc::gl
