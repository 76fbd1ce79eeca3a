/// RenderWorld: the renderer's registry of the scene's drawable and lighting
/// components (mesh renderers, cameras, lights, particle emitters, sky and fog).
///
/// One per runtime (`RenderWorld::of(runtime)`, a runtime service). Components
/// add themselves when created and remove themselves when destroyed, so the
/// lists hold exactly the live components, in creation order; whether one is
/// drawn this frame is its own `isActiveAndEnabled()`. Main thread only.
#pragma once

#include <algorithm>
#include <vector>

namespace rc {

class Runtime;
class MeshRenderer;
class Camera;
class Light;
class ParticleEmitter;
class SkyFog;

class RenderWorld {
  public:
    explicit RenderWorld(Runtime&) {}
    static RenderWorld& of(Runtime& runtime);

    template <class T> void add(T* c) { list<T>().push_back(c); }
    template <class T> void remove(T* c) { std::erase(list<T>(), c); }

    const std::vector<MeshRenderer*>& meshRenderers() const { return meshes_; }
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<Light*>& lights() const { return lights_; }
    const std::vector<ParticleEmitter*>& emitters() const { return emitters_; }
    const std::vector<SkyFog*>& skies() const { return skies_; }

    /// The camera that draws: the highest `depth` among enabled cameras on active
    /// objects (the first created wins a tie); nullptr when there is none.
    Camera* activeCamera() const;
    /// The first enabled light on an active object, or nullptr.
    Light* activeLight() const;
    /// The first enabled sky-and-fog settings on an active object, or nullptr.
    SkyFog* activeSky() const;

  private:
    template <class T> std::vector<T*>& list();
    std::vector<MeshRenderer*> meshes_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<ParticleEmitter*> emitters_;
    std::vector<SkyFog*> skies_;
};

template <> inline std::vector<MeshRenderer*>& RenderWorld::list<MeshRenderer>() {
    return meshes_;
}
template <> inline std::vector<Camera*>& RenderWorld::list<Camera>() {
    return cameras_;
}
template <> inline std::vector<Light*>& RenderWorld::list<Light>() {
    return lights_;
}
template <> inline std::vector<ParticleEmitter*>& RenderWorld::list<ParticleEmitter>() {
    return emitters_;
}
template <> inline std::vector<SkyFog*>& RenderWorld::list<SkyFog>() {
    return skies_;
}

} // namespace rc
