#include "platform/data/scene_builder.h"

namespace kiln::data {

void build_scene(Engine& engine, const SceneDesc& scene) {
    std::vector<SceneObject*> made;
    made.reserve(scene.objects.size());
    // Everything is built under inactive roots, so that behaviours have their
    // fields and enabled flags before any enable work runs; each root is then
    // switched on in file order.
    for (const ObjectDesc& s : scene.objects) {
        SceneObject* parent = s.parent >= 0 ? made[static_cast<std::size_t>(s.parent)] : nullptr;
        SceneObject& o = engine.create(s.name, parent);
        made.push_back(&o);
        o.set_active(parent ? s.active : false);
        if (s.tag) o.set_tag(*s.tag);
        o.set_local_position(s.position);
        o.set_local_scale(s.scale);
        o.set_local_rotation(s.rotation);
        if (s.keep) engine.keep_across_loads(o);

        for (const ComponentSpec& c : s.components) {
            c.def->add(o);
            for (std::size_t i = 0; i < c.values.size(); ++i)
                if (c.values[i]) c.def->fields[i].set(o, *c.values[i]);
            if (c.def->finish) c.def->finish(engine, o);
        }

        for (const BehaviourSpec& bs : s.behaviours) {
            Behaviour& b = engine.attach(o, *bs.cls);
            for (const FieldSet& f : bs.fields) f.def->set(b, f.def->member, f.value);
            if (!bs.enabled) b.set_enabled(false);
        }
    }
    for (std::size_t i = 0; i < scene.objects.size(); ++i)
        if (scene.objects[i].parent < 0 && scene.objects[i].active) made[i]->set_active(true);
}

}  // namespace kiln::data
