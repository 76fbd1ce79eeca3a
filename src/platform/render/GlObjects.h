/// GlObjects: RAII owners of OpenGL ES 3.0 objects (buffers, vertex arrays,
/// textures, renderbuffers, framebuffers, shader programs) and shader building.
///
/// Each owner deletes its GL object when destroyed; the GL context that made it
/// must still be current then (the renderer is destroyed before its target).
/// Owners move but do not copy. Main thread only.
#pragma once

#include <string>
#include <string_view>

namespace rc::gl {

/// Owns one GL name; `Deleter` returns it to GL.
template <void (*Deleter)(unsigned)> class Name {
  public:
    Name() = default;
    explicit Name(unsigned id) : id_(id) {}
    ~Name() { reset(); }
    Name(Name&& o) noexcept : id_(o.id_) { o.id_ = 0; }
    Name& operator=(Name&& o) noexcept {
        if (this != &o) {
            reset();
            id_ = o.id_;
            o.id_ = 0;
        }
        return *this;
    }
    Name(const Name&) = delete;
    Name& operator=(const Name&) = delete;

    unsigned id() const { return id_; }
    explicit operator bool() const { return id_ != 0; }
    void reset() {
        if (id_) Deleter(id_);
        id_ = 0;
    }

  private:
    unsigned id_ = 0;
};

void deleteBuffer(unsigned id);
void deleteVertexArray(unsigned id);
void deleteTexture(unsigned id);
void deleteRenderbuffer(unsigned id);
void deleteFramebuffer(unsigned id);
void deleteProgram(unsigned id);

using Buffer = Name<deleteBuffer>;
using VertexArray = Name<deleteVertexArray>;
using Texture = Name<deleteTexture>;
using Renderbuffer = Name<deleteRenderbuffer>;
using Framebuffer = Name<deleteFramebuffer>;
using Program = Name<deleteProgram>;

Buffer makeBuffer();
VertexArray makeVertexArray();
Texture makeTexture();
Renderbuffer makeRenderbuffer();
Framebuffer makeFramebuffer();

/// Compiles and links a program from GLSL ES 3.00 sources (without the
/// `#version` line, which is added). On failure logs the compiler's message with
/// `label` and returns an empty program.
Program buildProgram(std::string_view label, std::string_view vertexSource, std::string_view fragmentSource);

/// Location of a uniform (-1 when the program has none of that name).
int uniform(const Program& program, const char* name);

/// Logs any pending GL error with `where`; returns whether there was one.
bool checkError(std::string_view where);

} // namespace rc::gl
