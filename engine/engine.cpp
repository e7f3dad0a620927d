/*
 * Runs scenes of objects frame by frame: input is taken in first, then starts, pointer, updates,
 * contacts, routines, delayed steps, tweens and animators follow in that order. Destroying an
 * object or a behaviour during a frame just marks it; flush_destroyed frees it near the end, so
 * references held by a pass stay valid until then. A scene asked for with load_scene is switched
 * to after that flush, when no pass is walking the lists. Routines, delayed steps, grabs and
 * contacts refer to their targets by id, and the first three look the target up again before
 * calling it. The working lists are members that keep their room between frames.
 */
#include "engine/engine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/text.h"

namespace kiln {

namespace {
// Slack for comparing times in seconds: a sum of frame steps that rounding leaves just short of a
// due time still counts as having reached it. run_animators adds it to a frame count instead.
constexpr double kEps = 1e-6;

// An object without a parent is its own root. unload_scene asks the root alone whether to keep a
// tree.
const SceneObject* root_of(const SceneObject* o) {
    while (o->parent()) o = o->parent();
    return o;
}
}  // namespace

Engine::Engine() : prefs_(std::make_unique<Prefs>()), tweens_(*this) {
    // trace_ is tested at each line, so a trace set or removed after construction takes effect at
    // once.
    log_.add_sink([this](const LogLine& l) {
        if (trace_) trace_->log(l);
    });
    prefs_->on_set = [this](const std::string& k, int v) {
        if (trace_) trace_->prefs(k, v);
    };
    tweens_.reserve(256);
    // Room that play does not outgrow, so that its frames allocate nothing.
    sounding_until_.reserve(64);
    delayed_.reserve(128);
    due_.reserve(128);
    recycle::lay_in(kRecycledStock);
    input_.touches.reserve(10);
}

Engine::~Engine() {
    for (auto& r : routines_)
        if (r.handle) r.handle.destroy();
    routines_.clear();
}

// The callback lives in the Prefs object, so a replacement needs it installed again. p must not be
// null, as it is dereferenced here.
void Engine::set_prefs(std::unique_ptr<Prefs> p) {
    prefs_ = std::move(p);
    prefs_->on_set = [this](const std::string& k, int v) {
        if (trace_) trace_->prefs(k, v);
    };
}

void Engine::open_link(std::string_view url) {
    if (trace_) trace_->url(url);
    if (device_) device_->open_link(url);
}

// Records the request whether or not there is a device, and destroys no object here.
void Engine::quit() {
    quit_requested_ = true;
    if (trace_) trace_->quit();
    if (device_) device_->quit();
}

// --- Scenes ---------------------------------------------------------------

void Engine::add_scene(std::string name, int index) { catalogue_.push_back({std::move(name), index}); }

// The first entry that iequals accepts wins. The result points into catalogue_, so don't hold it
// while scenes are being added.
const SceneInfo* Engine::scene_info(std::string_view name) const {
    for (const auto& s : catalogue_)
        if (iequals(s.name, name)) return &s;
    return nullptr;
}

bool Engine::load_scene(std::string_view name, std::string_view fallback) {
    const SceneInfo* info = scene_info(name);
    if (!info) {
        log_.error(LogItem::UnknownScene, "no scene named \"" + std::string(name) + "\" in the catalogue");
        return false;
    }
    // Nothing is switched yet: frame does that after its flush. A second call before then replaces
    // both the name and the fallback of the first.
    pending_load_ = info->name;
    pending_fallback_ = fallback;
    return true;
}

// Switches before returning, which frees the old scene's objects. Call it between frames: from a
// behaviour it would free objects that the running pass still uses. An unknown name also counts as
// a failed scene here, which it does not in load_scene.
bool Engine::load_scene_now(std::string_view name) {
    const SceneInfo* info = scene_info(name);
    if (!info) {
        log_.error(LogItem::UnknownScene, "no scene named \"" + std::string(name) + "\" in the catalogue");
        scene_failed_ = true;
        scene_error_ = "unknown scene " + std::string(name);
        return false;
    }
    return switch_scene(*info);
}

// The factory is fetched before anything is torn down, so a source that fails leaves the old scene
// running as it was. Without a source the new scene holds just the kept objects.
bool Engine::switch_scene(const SceneInfo& info) {
    SceneFactory factory;
    if (source_) {
        std::string error;
        factory = source_(*this, info, error);
        if (!factory) {
            scene_failed_ = true;
            scene_error_ = error;
            log_.error(LogItem::BadSceneFile, "scene \"" + info.name + "\" not started: " + error);
            return false;
        }
    }
    scene_failed_ = false;
    scene_error_.clear();
    pointer_as_switch_ = false;
    unload_scene();
    scene_ = info;
    ++scene_loads_;
    scene_first_frame_ = true;
    // Taken after the unload: the kept objects lie below this index, so the loops further down
    // neither prepare nor start their media a second time.
    std::size_t first_new = objects_.size();
    if (factory) factory(*this);
    // Comes after the factory, because the room made is measured from the lists as the new scene
    // has filled them.
    make_room_for_play();
    if (trace_) trace_->scene_started(scene_);
    // Objects that are inactive now have their clips prepared too, and the preparing is finished
    // before the first sound starts.
    for (std::size_t i = first_new; i < objects_.size(); ++i)
        if (const AudioSource* a = objects_[i]->audio()) prepare_sound(clip_to_play(*a));
    // An object whose hierarchy is inactive at this moment is passed over, even when its parts are
    // set to play on start.
    for (std::size_t i = first_new; i < objects_.size(); ++i) {
        SceneObject& o = *objects_[i];
        if (!o.active_in_hierarchy()) continue;
        if (o.audio() && o.audio()->play_on_start) play(o);
        if (o.particles() && o.particles()->play_on_start) play_particles(o, false);
        if (o.animator() && o.animator()->play_on_start) play_animation(o);
    }
    return true;
}

// Whole trees stay or go by the flag of their root. It ends in flush_destroyed, which frees
// memory, so it must not run while a pass is walking the objects.
void Engine::unload_scene() {
    // Everything that is not kept goes now, between frames.
    for (auto& o : objects_)
        if (!root_of(o.get())->keep_across_loads) {
            // Behaviours are marked along with their object because behaviour_by_id looks at the
            // behaviour's own flag and not at the object's.
            o->destroyed = true;
            for (auto& b : o->behaviours_) b->destroyed_ = true;
        }
    // The grab is dropped without an on_release call, even if the grabbed object is a kept one.
    grab_object_ = 0;
    grab_behaviours_.clear();
    guided_ = {};  // the guided finger belongs to the scene that moved it
    // Kept objects lose their contacts as well: two that still touch in the next scene are
    // reported to each other as a new contact.
    contacts_.clear();
    flush_destroyed();
}

void Engine::make_room_for_play() {
    // What play adds to (behaviours attached and started, routines, objects
    // named afresh) finds its room made here, at the load, and the stock of
    // recycled blocks is topped up.
    constexpr std::size_t kHeadroom = 256;
    // The headroom is added to the present size, so a large scene gets as much spare room as a
    // small one. Outgrowing it is still correct and costs an allocation during play.
    behaviours_.reserve(behaviours_.size() + kHeadroom);
    to_start_.reserve(to_start_.size() + kHeadroom);
    // run_starts swaps this list with to_start_, so both need the same room.
    starting_.reserve(to_start_.capacity());
    routines_.reserve(routines_.size() + kHeadroom);
    destroy_stack_.reserve(64);
    with_behaviours_.reserve(with_behaviours_.size() + kHeadroom);
    with_collider_.reserve(with_collider_.size() + kHeadroom);
    with_animator_.reserve(with_animator_.size() + kHeadroom);
    // The boxes, their order and the open set hold at most one entry per collider, so this one
    // figure bounds them.
    const std::size_t colliders = with_collider_.size() + kHeadroom;
    contact_boxes_.reserve(colliders);
    contact_order_.reserve(colliders);
    contact_open_.reserve(colliders);
    contact_began_.reserve(kHeadroom);
    contacts_.reserve(kHeadroom);
    contacts_now_.reserve(kHeadroom);
    pointer_ids_.reserve(16);
    grab_behaviours_.reserve(16);
    // Spare name entries, with room for a long name and two objects.
    constexpr std::size_t kSpareNames = 16, kSpareNameLength = 64;
    // Tops the stock up to its full count, since the previous scene may have used some. Each round
    // builds a one-entry map and takes its node out; index_name can later put that node into
    // by_name_ without allocating.
    while (spare_names_.size() < kSpareNames) {
        NameIndex spare;
        // The text of the key is of no importance, just its length: a shorter name assigned to it
        // later reuses the buffer.
        std::string key(kSpareNameLength, ' ');
        std::vector<SceneObject*> objects;
        objects.reserve(2);
        spare.emplace(std::move(key), std::move(objects));
        spare_names_.push_back(spare.extract(spare.begin()));
    }
    // Leaves buckets for the spare entries too, so that inserting them during play does not force
    // a rehash.
    by_name_.reserve(by_name_.size() + kSpareNames);
    for (auto& o : objects_) {
        o->behaviours_.reserve(o->behaviours_.size() + 4);
        for (const auto& b : o->behaviours_)
            for (const StepDef& step : b->cls().steps) tweens_.learn(step.name);
    }
    lay_in_stock();
}

void Engine::lay_in_stock() {
    recycle::lay_in(kRecycledStock);
    // A block besides for each part an object may still gain in play: a
    // collider when it is dragged, an audio source when its button comes to life.
    static_assert(recycle::same_class(sizeof(BoxCollider), sizeof(AudioSource)));
    // An object with neither part adds two blocks to the count, one with both adds none. Counting
    // the two kinds together works because they share a block class, which the assertion above
    // checks.
    std::size_t parts = kRecycledStock;
    for (const auto& o : objects_) parts += (o->collider() ? 0 : 1) + (o->audio() ? 0 : 1);
    recycle::lay_in_class(sizeof(BoxCollider), parts);
}

// --- Objects ----------------------------------------------------------------

SceneObject& Engine::create(std::string name, SceneObject* parent) {
    // Ids rise with each object made, and objects_ is appended to in the same order, so it stays
    // sorted by id. The part lists and the "newest" tests of the passes depend on ids that grow.
    ObjectId id = next_object_id_++;
    auto obj = std::make_unique<SceneObject>(*this, id, std::move(name));
    SceneObject& ref = *obj;
    ref.scene_order = id;
    // The object lives on the heap, so ref stays valid through this move and when objects_
    // regrows.
    objects_.push_back(std::move(obj));
    by_id_[id] = &ref;
    index_name(ref);
    if (parent) ref.set_parent(parent);
    return ref;
}

// A name's entry stays when its last object goes or is renamed, and holds
// room for two. Levels rename objects while they play (so that a fixed rule
// finds the next one), at times to a name the scene did not have: such a name
// takes one of the spare entries made at the load, which allocates nothing.
void Engine::index_name(SceneObject& o) {
    auto it = by_name_.find(o.name_);
    if (it == by_name_.end() && !spare_names_.empty()) {
        // The key of a map node can be changed only while the node is outside the map, hence the
        // order: take a spare, rename it, insert it.
        NameIndex::node_type entry = std::move(spare_names_.back());
        spare_names_.pop_back();
        entry.key() = o.name_;  // within the room the spare key was given
        it = by_name_.insert(std::move(entry)).position;
    }
    // Reached with the spares used up. It allocates, but the name is indexed all the same.
    if (it == by_name_.end()) it = by_name_.emplace(o.name_, std::vector<SceneObject*>{}).first;
    auto& v = it->second;
    if (v.capacity() < 2) v.reserve(2);
    v.push_back(&o);
}

// Keeps the list sorted by id. It does not look for duplicates, so call it just when the object
// gains its first part of that kind, as adopt does by testing for an empty behaviour list.
void Engine::note_part(PartList& list, SceneObject& o) {
    auto at = std::upper_bound(list.begin(), list.end(), o.id(),
                               [](ObjectId id, const SceneObject* x) { return id < x->id(); });
    list.insert(at, &o);
}

// Does nothing when the object is not in the list.
void Engine::drop_part(PartList& list, SceneObject& o) {
    auto at = std::lower_bound(list.begin(), list.end(), o.id(),
                               [](const SceneObject* x, ObjectId id) { return x->id() < id; });
    if (at != list.end() && *at == &o) list.erase(at);
}

// Finds an object's index again after its handlers may have changed the list being walked. With
// ids 3, 7, 9 and the walk at 7 (index 1), giving object 5 a part makes the list 3, 5, 7, 9: the
// answer is 2 and the walk goes on to 9. Keeping index 1 would run 7 twice.
std::size_t Engine::place_in(const PartList& list, const SceneObject& o, std::size_t was) {
    if (was < list.size() && list[was] == &o) return was;
    auto at = std::lower_bound(list.begin(), list.end(), o.id(),
                               [](const SceneObject* x, ObjectId id) { return x->id() < id; });
    return static_cast<std::size_t>(at - list.begin());
}

// Looks the entry up under the object's present name, so a rename must call it before name_
// changes. The other objects of that name keep their order, which decides whom find returns.
void Engine::unindex_name(SceneObject& o) {
    auto it = by_name_.find(o.name_);
    if (it == by_name_.end()) return;
    auto& v = it->second;
    v.erase(std::remove(v.begin(), v.end(), &o), v.end());
}

// Of several living objects with the name, the one indexed first is returned, active or not.
// Objects marked destroyed are passed over although their entries last until the flush.
SceneObject* Engine::find(std::string_view name) const {
    auto it = by_name_.find(name);
    if (it == by_name_.end()) return nullptr;
    for (SceneObject* o : it->second)
        if (!o->destroyed) return o;
    return nullptr;
}

// May return an object already marked destroyed, as ids are dropped at the flush. Callers that
// need a living one test the flag themselves.
SceneObject* Engine::object_by_id(ObjectId id) {
    auto it = by_id_.find(id);
    return it == by_id_.end() ? nullptr : it->second;
}

// Marks the object and its whole subtree, walking with a kept stack instead of recursion. No
// memory is freed, so a behaviour can destroy its own object and still finish the step it is in.
void Engine::destroy(SceneObject& object) {
    std::vector<SceneObject*>& stack = destroy_stack_;
    stack.assign(1, &object);
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->destroyed = true;
        for (auto& b : o->behaviours_) b->destroyed_ = true;
        for (auto* c : o->children_) stack.push_back(c);
    }
    destroy_pending_ = true;
}

// Takes effect on a root object only: unload_scene reads the flag at the top of the tree, so on a
// child it changes nothing while the child has a parent.
void Engine::keep_across_loads(SceneObject& object) { object.keep_across_loads = true; }

// Lists living objects depth first, parents before children and roots in the order they were made.
// A destroyed object hides its subtree.
std::vector<SceneObject*> Engine::hierarchy() const {
    std::vector<SceneObject*> out;
    out.reserve(objects_.size());
    std::vector<SceneObject*> stack;
    for (const auto& o : objects_) {
        if (o->parent_ || o->destroyed) continue;
        stack.push_back(o.get());
        while (!stack.empty()) {
            SceneObject* cur = stack.back();
            stack.pop_back();
            if (cur->destroyed) continue;
            out.push_back(cur);
            // Pushed in reverse so that the first child is popped first: a parent with children A
            // and B, where A has a child C, gives parent, A, C, B.
            for (auto it = cur->children_.rbegin(); it != cur->children_.rend(); ++it) stack.push_back(*it);
        }
    }
    return out;
}

// --- Behaviours -------------------------------------------------------------

void Engine::adopt(SceneObject& object, std::unique_ptr<Behaviour> b) {
    b->engine_ = this;
    b->object_ = &object;
    b->id_ = next_behaviour_id_++;
    Behaviour& ref = *b;
    // Must be asked before the push below: an object that already holds a behaviour is in the
    // list, and noting it again would update it twice a frame.
    if (object.behaviours_.empty()) note_part(with_behaviours_, object);
    object.behaviours_.push_back(std::move(b));
    behaviours_.push_back({ref.id_, &ref});  // ids only grow: the list stays sorted
    to_start_.push_back(ref.id_);
    // on_enable runs before adopt returns, while start waits for a coming run_starts. An on_enable
    // handler therefore cannot count on start having run.
    if (object.active_in_hierarchy()) guarded(ref, "on_enable", [&] { ref.on_enable(); });
}

Behaviour& Engine::attach(SceneObject& object, const BehaviourClass& cls) {
    auto b = cls.make();
    Behaviour& ref = *b;
    adopt(object, std::move(b));
    return ref;
}

// From here behaviour_by_id no longer finds it, so its routines are not resumed and its delayed
// steps are skipped. The object itself stays in memory until the flush.
void Engine::destroy(Behaviour& b) {
    b.destroyed_ = true;
    destroy_pending_ = true;
}

// A binary search, which relies on behaviours_ being sorted by id. A destroyed behaviour gives
// null even while its entry is still listed.
Behaviour* Engine::behaviour_by_id(std::uint64_t id) const {
    auto it = std::lower_bound(behaviours_.begin(), behaviours_.end(), id,
                               [](const BehaviourEntry& e, std::uint64_t v) { return e.id < v; });
    if (it == behaviours_.end() || it->id != id || it->b->destroyed_) return nullptr;
    return it->b;
}

// Frees what was marked. The order matters: whatever refers to a behaviour or an object lets go of
// it before its owner erases it. Call it only when no pass is walking these lists.
void Engine::flush_destroyed() {
    destroy_pending_ = false;
    // Routines of departing behaviours are destroyed first, while their
    // owners' memory is still valid.
    for (auto& r : routines_) {
        // Routines that stop_routines gave owner 0 are destroyed here along with those whose
        // behaviour is gone.
        Behaviour* owner = r.owner ? behaviour_by_id(r.owner) : nullptr;
        if (!owner && r.handle) {
            r.handle.destroy();
            r.handle = {};
        }
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const RoutineSlot& r) { return !r.handle; }),
                    routines_.end());

    // This test reads through the bare pointers in the entries, so it has to come before the loop
    // below, which frees the behaviours they point to.
    std::erase_if(behaviours_, [](const BehaviourEntry& e) { return e.b->destroyed_; });
    for (SceneObject* o : with_behaviours_) {
        auto& bs = o->behaviours_;
        bs.erase(std::remove_if(bs.begin(), bs.end(), [](const auto& b) { return b->destroyed_; }), bs.end());
    }
    // Delayed steps of departing behaviours would never run; they go too.
    delayed_.erase(std::remove_if(delayed_.begin(), delayed_.end(),
                                  [&](const DelayedStep& d) { return !behaviour_by_id(d.behaviour); }),
                   delayed_.end());
    bool any = false;
    for (auto& o : objects_)
        if (o->destroyed) {
            any = true;
            // A departing object's own sound ends with it: nothing could reach
            // a loop that outlived its source, not even muting.
            silence(*o);
            tweens_.forget(*o);
            // Only a surviving parent needs its list mended. Objects are freed together after this
            // loop, so parent_ can still be read when the parent is departing too.
            if (o->parent_ && !o->parent_->destroyed) {
                auto& sib = o->parent_->children_;
                sib.erase(std::remove(sib.begin(), sib.end(), o.get()), sib.end());
            }
            unindex_name(*o);
            by_id_.erase(o->id_);
            if (grab_object_ == o->id_) grab_object_ = 0;
        }
    // An object leaves the part lists with its last behaviour, or when it goes.
    std::erase_if(with_behaviours_, [](const SceneObject* o) { return o->destroyed || o->behaviours_.empty(); });
    // These lists hold bare pointers and must be cleared of departing objects before objects_
    // frees them.
    if (any) {
        std::erase_if(with_collider_, [](const SceneObject* o) { return o->destroyed; });
        std::erase_if(with_animator_, [](const SceneObject* o) { return o->destroyed; });
    }
    if (any)
        objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](const auto& o) { return o->destroyed; }),
                       objects_.end());
}

// --- Steps ------------------------------------------------------------------

void Engine::stopped(Behaviour& b, std::string_view what, const MissingObject& m) {
    log_.error(LogItem::MissingObject, std::string(what) + " of " + std::string(b.cls().type) + " on \"" +
                                           b.object().name() + "\" stopped: no object named \"" + m.name + "\"");
}

void Engine::stopped(Behaviour& b, std::string_view what, const MissingPart& m) {
    log_.error(LogItem::MissingPart, std::string(what) + " of " + std::string(b.cls().type) + " on \"" +
                                         b.object().name() + "\" stopped: \"" + m.object + "\" has no " + m.part);
}

// False means the behaviour has no such step. True says that it has one, not that the step ran to
// its end.
bool Engine::run_step(Behaviour& b, std::string_view step, const int* arg) {
    // A behaviour destroyed this frame still answers: it exists until the frame ends.
    const StepDef* def = b.cls().find_step(step);
    if (!def) return false;
    if (trace_) trace_->step(b.object(), b, step, def->takes_int ? arg : nullptr);
    guarded(b, step, [&] { def->call(b, def->fn, arg); });
    return true;
}

bool Engine::run_step(Behaviour& b, std::string_view step, std::string_view name) {
    const StepDef* def = b.cls().find_step(step);
    if (!def) return false;
    // A step with no named form runs without an argument and the name is dropped. The other
    // overload writes the trace line, so this return comes before the one below.
    if (!def->call_named) return run_step(b, step, nullptr);
    if (trace_) trace_->named_step(b.object(), b, step, name);
    guarded(b, step, [&] { def->call_named(b, def->fn, name); });
    return true;
}

// Offers the step to the object's behaviours in the order they were attached and tells whether one
// of them has it. Disabled behaviours answer as well. An empty step name returns at once, with
// neither a trace nor an error.
template <class Run>
bool Engine::send_each(SceneObject& object, std::string_view step, bool required, const Run& run) {
    if (step.empty()) return false;
    bool answered = false;
    auto& bs = object.behaviours_;
    std::size_t n = bs.size();  // behaviours attached by the step itself are not asked
    // Walks by index because a step may attach a behaviour and so regrow the vector, which would
    // break an iterator. The second bound covers a list that has become shorter.
    for (std::size_t i = 0; i < n && i < bs.size(); ++i) {
        Behaviour& b = *bs[i];
        if (b.cls().find_step(step)) {
            answered = true;
            run(b);
        }
    }
    // An unanswered step is traced in either case, but it is logged as an error only for
    // send_required.
    if (!answered) {
        if (trace_) trace_->unanswered(object, step);
        if (required)
            log_.error(LogItem::UnknownStep,
                       "no behaviour on \"" + object.name() + "\" answers step " + std::string(step));
    }
    return answered;
}

bool Engine::send(SceneObject& object, std::string_view step) { return send_required_impl(object, step, nullptr, false); }
// The step runs before send returns, so passing the address of the parameter is enough.
bool Engine::send(SceneObject& object, std::string_view step, int arg) {
    return send_required_impl(object, step, &arg, false);
}
bool Engine::send(SceneObject& object, std::string_view step, std::string_view name) {
    return send_each(object, step, false, [&](Behaviour& b) { run_step(b, step, name); });
}
bool Engine::send_required(SceneObject& object, std::string_view step, const int* arg) {
    return send_required_impl(object, step, arg, true);
}

bool Engine::send_required_impl(SceneObject& object, std::string_view step, const int* arg, bool required) {
    return send_each(object, step, required, [&](Behaviour& b) { run_step(b, step, arg); });
}


void Engine::run_later(Behaviour& b, std::string_view step, float seconds) {
    // A step the behaviour lacks would be dropped when due; the name kept is
    // the class's own, so that scheduling copies no text.
    const StepDef* def = b.cls().find_step(step);
    if (!def) return;
    // A negative delay counts as zero. A zero delay asked for in an update or a routine runs this
    // same frame, since run_delayed comes later; one asked for by a delayed step waits for the
    // next frame. The sequence number settles ties.
    delayed_.push_back({time_ + std::max(0.0f, seconds), delayed_seq_++, b.id_, def->name});
}

// Checks that no work is left without its owner and describes the first case it finds; an empty
// string means none. Ask after a flush: between marking and flushing, work of a destroyed
// behaviour is reported although it is about to be removed.
std::string Engine::orphaned_work() const {
    for (const DelayedStep& d : delayed_)
        if (!behaviour_by_id(d.behaviour)) return "the delayed step " + std::string(d.step);
    for (const RoutineSlot& r : routines_)
        if (r.owner && !behaviour_by_id(r.owner)) return "a routine";
    // A negative end marks a loop. A sound whose time has passed is not counted, though its entry
    // may still be there.
    for (const auto& [id, until] : sounding_until_)
        if ((until < 0 || time_ < until) && !by_id_.contains(id)) return "a sound of object #" + std::to_string(id);
    std::size_t owned = 0;
    for (const auto& o : objects_)
        if (!o->destroyed) owned += static_cast<std::size_t>(o->tween_count);
    if (owned != tweens_.live()) return std::to_string(tweens_.live()) + " tweens where live objects hold " + std::to_string(owned);
    return {};
}

void Engine::run_delayed() {
    if (delayed_.empty()) return;
    // The due steps move to a kept list (in their order), the rest close up.
    due_.clear();
    // Closes the list up in place. At time 2 with steps due at 1, 3 and 2, the one due at 3 moves
    // to the front and stays, and the other two go to due_.
    std::size_t kept = 0;
    for (DelayedStep& d : delayed_) {
        if (d.due > time_ + kEps) delayed_[kept++] = d;
        else due_.push_back(d);
    }
    delayed_.erase(delayed_.begin() + static_cast<std::ptrdiff_t>(kept), delayed_.end());
    // Earliest first, and steps due at the same time in the order they were scheduled.
    std::sort(due_.begin(), due_.end(),
              [](const DelayedStep& a, const DelayedStep& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
    // Looked up one by one because an earlier step in this loop may have destroyed the behaviour
    // of a later one.
    for (const DelayedStep& d : due_)
        if (Behaviour* b = behaviour_by_id(d.behaviour)) run_step(*b, d.step, nullptr);
}

// --- Routines ---------------------------------------------------------------

double reference_wait(float seconds) {
    // A wait ends on the first frame whose time reaches its end, give or take kEps.
    double frames = std::ceil((static_cast<double>(seconds) - kEps) * kReferenceRate);
    // The wait in whole frames at the reference rate, never less than one. Were that rate 60, a
    // wait of 0.1 seconds would come to 5.99994 frames and round up to 6, giving 6/60; a wait of 0
    // would give 1/60.
    return std::max(1.0, frames) / kReferenceRate;
}

float paced(double waited, float seconds) {
    // At the reference rate the quotient is 1 within rounding, which the
    // narrowing to float removes: the change per wake is then exactly as written.
    return static_cast<float>(waited / reference_wait(seconds));
}

// Reads the wait the routine has just asked for, so it must be called on a suspended routine that
// is not done. The frame and time noted here keep it from resuming twice in a frame and let resume
// work out how long it waited.
void Engine::schedule(RoutineSlot& slot) {
    const WaitRequest& w = slot.handle.promise().wait;
    slot.frame = frame_;
    slot.since = time_;
    switch (w.kind) {
        case WaitKind::Frame: slot.wake_at = 0; break;
        case WaitKind::GameTime: slot.wake_at = time_ + w.seconds; break;
        // Without a real clock, real_time returns the game time, and this wait behaves like the
        // one above.
        case WaitKind::RealTime: slot.wake_at = real_time() + w.seconds; break;
    }
}

// Runs the routine up to its next wait or its end. The routine may start others and so regrow
// routines_, after which slot dangles: callers must fetch the slot again by index.
void Engine::resume(RoutineSlot& slot) {
    Behaviour* owner = behaviour_by_id(slot.owner);
    if (!owner) return;
    // A copy of the handle, since slot may no longer be valid once the routine has run.
    Routine::Handle h = slot.handle;
    h.promise().waited = time_ - slot.since;
    guarded(*owner, "routine", [&] {
        h.resume();
        // The exception was kept in the promise. It is cleared there and thrown again inside
        // guarded, so that a failing routine is treated like any other failing call to a
        // behaviour.
        if (auto e = h.promise().error) {
            h.promise().error = nullptr;
            std::rethrow_exception(e);
        }
    });
}

// Runs the first stretch of the routine, up to its first wait, before returning. release hands the
// coroutine over, so from then on the engine must destroy it.
void Engine::start_routine(Behaviour& owner, Routine r) {
    Routine::Handle h = r.release();
    if (!h) return;
    routines_.push_back({owner.id_, h, 0, frame_, time_});
    std::size_t index = routines_.size() - 1;
    resume(routines_[index]);
    RoutineSlot& slot = routines_[index];  // re-fetched: the routine may have started others
    // An ended routine leaves an empty slot in place instead of being erased, because run_routines
    // may be further up the call stack, walking routines_ by index.
    if (slot.handle.done()) {
        slot.handle.destroy();
        slot.handle = {};
        slot.owner = 0;
    } else {
        schedule(slot);
    }
}

void Engine::stop_routines(Behaviour& owner) {
    // Marked now, destroyed at the end of the frame: the caller may be one of them.
    for (auto& r : routines_)
        if (r.owner == owner.id_) r.owner = 0;
    // The flush finds no behaviour for owner 0 and destroys the coroutine then.
    destroy_pending_ = true;
}

void Engine::run_routines() {
    // Routines started during the pass lie beyond n. They have already run their first stretch and
    // wait for the next frame.
    std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        RoutineSlot& slot = routines_[i];
        // Skips ended and stopped routines, and those that already ran this frame: one started in
        // an update of frame 10 that waits a frame resumes in frame 11, not later in frame 10.
        if (!slot.handle || !slot.owner || slot.frame >= frame_) continue;
        const WaitRequest& w = slot.handle.promise().wait;
        bool ready = w.kind == WaitKind::Frame ||
                     (w.kind == WaitKind::GameTime && time_ + kEps >= slot.wake_at) ||
                     (w.kind == WaitKind::RealTime && real_time() + kEps >= slot.wake_at);
        if (!ready) continue;
        resume(slot);
        // Fetched again, as resume may have regrown the vector.
        RoutineSlot& after = routines_[i];
        if (after.handle.done()) {
            after.handle.destroy();
            after.handle = {};
            after.owner = 0;
        } else {
            schedule(after);
        }
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                   [](const RoutineSlot& r) { return !r.handle; }),
                    routines_.end());
}

// --- Tweens -----------------------------------------------------------------

void Engine::tween(SceneObject& object, const TweenRequest& r, SceneObject* receiver) {
    // The receiver is kept as an id, with 0 for none, because it may be destroyed before the tween
    // ends.
    tweens_.request(object, r, receiver ? receiver->id() : 0);
}

// A receiver that has gone by the time the tween completes is passed over without an error.
void Engine::deliver_completion(ObjectId receiver, const std::string& step) {
    if (step.empty()) return;
    SceneObject* o = object_by_id(receiver);
    if (o && !o->destroyed) send(*o, step);
}

void Engine::tween_event(const SceneObject& object, TweenKind kind, TweenOp op) {
    if (trace_) trace_->tween(object, kind, op);
}

float Engine::random_range(float lo, float hi) { return random_.range(lo, hi); }

// --- Media ------------------------------------------------------------------

float Engine::clip_length(std::string_view clip) const {
    // A clip that is not in the table counts as one second long.
    auto it = clip_lengths_.find(clip);
    return it == clip_lengths_.end() ? 1.0f : it->second;
}

std::string_view Engine::clip_to_play(const AudioSource& source) const {
    // Looks for a recording in the chosen language and falls back to the plain clip when the table
    // has none. With language "fr" and clip "hello" it looks for "fr/hello", 8 characters. A name
    // too long for the buffer also gets the plain clip.
    if (source.channel == AudioChannel::Voice && !voice_language_.empty() && voice_language_ != "en") {
        // "<language>/<clip>", put together without allocating; the view returned is the manifest's own name.
        char buf[256];
        std::size_t n = voice_language_.size() + 1 + source.clip.size();
        if (n <= sizeof buf) {
            std::memcpy(buf, voice_language_.data(), voice_language_.size());
            buf[voice_language_.size()] = '/';
            std::memcpy(buf + voice_language_.size() + 1, source.clip.data(), source.clip.size());
            auto it = clip_lengths_.find(std::string_view(buf, n));
            if (it != clip_lengths_.end()) return it->first;
        }
    }
    return source.clip;
}

// Muting changes the volume and does not stop the sound, so a loop carries on unheard and returns
// when the channel is unmuted. Without a backend just the flag is kept.
void Engine::set_muted(AudioChannel channel, bool muted) {
    bool& m = muted_[static_cast<int>(channel)];
    if (m == muted) return;
    m = muted;
    if (!audio_) return;
    // Sounds of that channel already playing fall silent or come back.
    for (const auto& o : objects_)
        if (const AudioSource* a = o->audio(); a && a->channel == channel && !o->destroyed && audio_->is_playing(o->id()))
            audio_->set_volume(o->id(), muted ? 0.0f : a->volume);
}

void Engine::play(SceneObject& object) {
    AudioSource* a = object.audio();
    if (!a) return;
    if (trace_) trace_->sound(object, "play");
    std::string_view clip = clip_to_play(*a);
    // Notes when the sound will end: at time 10 a clip of 2.5 seconds gives 12.5, and a loop gives
    // -1. Playing again overwrites the earlier end.
    sounding(object.id()) = a->loop ? -1.0 : time_ + clip_length(clip);
    if (audio_) audio_->play(object.id(), clip, a->loop, muted(a->channel) ? 0.0f : a->volume);
}

void Engine::stop_audio(SceneObject& object) {
    if (!object.audio()) return;
    if (trace_) trace_->sound(object, "stop");
    forget_sounding(object.id());
    if (audio_) audio_->stop(object.id());
}

void Engine::silence(SceneObject& object) {
    auto it = std::find_if(sounding_until_.begin(), sounding_until_.end(),
                           [&](const Sounding& t) { return t.source == object.id(); });
    // No entry means that play was not called, or that stop_audio has since cleared it. One-shots
    // make no entry.
    if (it == sounding_until_.end()) return;
    const bool sounding = it->until < 0 || time_ < it->until;
    sounding_until_.erase(it);
    if (sounding && trace_) trace_->sound(object, "stop");
    // The backend may hold the sound a little longer than the clip length
    // the engine knows, so it is told in any case.
    if (audio_) audio_->stop(object.id());
}

void Engine::one_shot(SceneObject& object, std::string_view clip) {
    AudioSource* a = object.audio();
    if (!a || clip.empty()) return;
    if (trace_) trace_->sound(object, "oneshot");
    // A muted one-shot is not started at all, so unmuting cannot bring it back as it does a sound
    // begun with play.
    if (audio_ && !muted(a->channel)) audio_->one_shot(object.id(), clip, a->volume);
}

// The backend's answer counts when there is one. Otherwise it is judged from the end time that
// play noted.
bool Engine::is_playing(SceneObject& object) {
    if (!object.audio()) return false;
    if (audio_) return audio_->is_playing(object.id());
    for (const Sounding& t : sounding_until_)
        if (t.source == object.id()) return t.until < 0 || time_ < t.until;
    return false;
}

// A new entry starts at 0, which reads as not sounding. The reference points into the vector, so
// use it before an entry is added or removed.
double& Engine::sounding(ObjectId source) {
    for (Sounding& t : sounding_until_)
        if (t.source == source) return t.until;
    sounding_until_.push_back({source, 0});
    return sounding_until_.back().until;
}

void Engine::forget_sounding(ObjectId source) {
    std::erase_if(sounding_until_, [&](const Sounding& t) { return t.source == source; });
}

// Starts the effect over even if it is already playing. Children are visited also when the object
// itself has no particle system.
void Engine::play_particles(SceneObject& object, bool with_children) {
    if (ParticleSystem* p = object.particles()) {
        p->playing = true;
        p->started_at = time_;
        if (trace_) trace_->particles(object, "play");
    }
    if (with_children)
        for (auto* c : object.children()) play_particles(*c, true);
}

void Engine::stop_particles(SceneObject& object, bool with_children) {
    if (ParticleSystem* p = object.particles()) {
        p->playing = false;
        if (trace_) trace_->particles(object, "stop");
    }
    if (with_children)
        for (auto* c : object.children()) stop_particles(*c, true);
}

bool Engine::particles_playing(const SceneObject& object) const {
    const ParticleSystem* p = object.particles();
    if (!p || !p->playing) return false;
    // The last particles may be born at the end of the duration and live on after it: a duration
    // of 2 with a lifetime of 1.5 counts as playing until 3.5 seconds after the start.
    return p->looping || time_ - p->started_at < p->duration + p->lifetime;
}

void Engine::play_animation(SceneObject& object, std::string_view clip) {
    SpriteAnimator* a = object.animator();
    if (!a || a->clips.empty()) return;
    // An unknown name leaves the current clip chosen, and of several clips with the same name the
    // last is taken.
    if (!clip.empty()) {
        for (std::size_t i = 0; i < a->clips.size(); ++i)
            if (a->clips[i].name == clip) a->current = static_cast<int>(i);
    }
    if (a->current < 0 || a->current >= static_cast<int>(a->clips.size())) a->current = 0;
    a->playing = true;
    a->started_at = time_;
    const SpriteClip& c = a->clips[static_cast<std::size_t>(a->current)];
    // The first frame is shown right away instead of when run_animators next comes by.
    if (!c.frames.empty()) swap_sprite(object, c.frames.front());
}

void Engine::stop_animation(SceneObject& object) {
    if (SpriteAnimator* a = object.animator()) a->playing = false;
}

void Engine::run_animators() {
    // In scene order, as run_updates walks its list.
    const ObjectId newest = next_object_id_ - 1;
    PartList& list = with_animator_;
    for (std::size_t i = 0; i < list.size(); ++i) {
        SceneObject& o = *list[i];
        if (o.id() > newest) break;
        SpriteAnimator* a = o.animator();
        if (!a || !a->playing || o.destroyed || !o.active_in_hierarchy()) continue;
        if (a->current < 0 || a->current >= static_cast<int>(a->clips.size())) continue;
        const SpriteClip& clip = a->clips[static_cast<std::size_t>(a->current)];
        if (clip.frames.empty() || clip.fps <= 0) continue;
        auto count = static_cast<long long>(clip.frames.size());
        // At 12 frames a second, 0.25 seconds after the start gives frame 3. The slack turns a
        // 2.9999999 left by rounding into 3.
        auto f = static_cast<long long>(std::floor((time_ - a->started_at) * clip.fps + kEps));
        // A clip of 4 frames at 10 a second ends at 0.4 seconds, so its last frame has had its
        // full tenth.
        if (!clip.loop && f >= count) {
            // The last frame stays on screen; the handler may assign a new one or play again.
            swap_sprite(o, clip.frames.back());
            // Cleared before the handler runs: were it cleared afterwards, a handler that plays
            // the next animation would see it stopped again.
            a->playing = false;
            // Calls a copy, since assigning a new on_complete from inside the handler would
            // otherwise destroy the function that is running.
            if (auto done = a->on_complete) done();
            i = place_in(list, o, i);
            continue;
        }
        f = clip.loop ? f % count : std::max(0LL, f);
        const std::string& frame = clip.frames[static_cast<std::size_t>(f)];
        // Changes the sprite only when the frame differs, which spares the lookups on most passes
        // of a slow clip.
        if (!o.sprite() || o.sprite()->name != frame) swap_sprite(o, frame);
    }
}

void Engine::set_sprite(Sprite& s, std::string_view collection, std::string_view name) {
    s.collection = std::string(collection);
    s.name = std::string(name);
    s.id = sprites_.id_of(collection, name);
    if (const SpriteInfo* info = sprites_.info(collection, s.id)) {
        const SpriteCollection* c = sprites_.collection(collection);
        s.pixels_per_unit = c->pixels_per_unit;
        // From pixels to world units: 200 pixels at 100 per unit make 2. When the sprite is not
        // found, the earlier size and pivot stay.
        s.size = {info->width_px / c->pixels_per_unit, info->height_px / c->pixels_per_unit};
        s.pivot = info->pivot;
    }
}

bool Engine::swap_sprite(SceneObject& object, std::string_view name) {
    Sprite* s = object.sprite();
    if (!s) return false;
    int id = sprites_.id_of(s->collection, name);
    // An unknown name leaves the sprite as it was, where set_sprite would have stored the name
    // anyway.
    if (id < 0) return false;
    set_sprite(*s, s->collection, name);
    return true;
}

// --- Camera and rays --------------------------------------------------------

SceneObject* Engine::camera_object() const {
    // The object with the set name is preferred if it carries a camera; otherwise the first living
    // one with a camera serves, even if it is inactive.
    if (SceneObject* c = find(kCameraName); c && c->camera()) return c;
    for (const auto& o : objects_)
        if (o->camera() && !o->destroyed) return o.get();
    return nullptr;
}

Vec3 Engine::screen_to_world(Vec2 screen, float z) const {
    SceneObject* cam = camera_object();
    Vec3 c = cam ? cam->position() : Vec3{0, 0, -10};
    float hh = cam ? cam->camera()->half_height : 5.0f;
    float hw = hh * (kScreenWidth / kScreenHeight);
    // Screen y runs downwards and world y upwards, hence the swapped signs. With no camera the
    // view is centred on 0, 0 with a half height of 5, so the top of the screen maps to y = 5 and
    // its middle to 0. A rotation of the camera is not taken into account.
    return {c.x + (screen.x / kScreenWidth - 0.5f) * 2 * hw, c.y + (0.5f - screen.y / kScreenHeight) * 2 * hh, z};
}

// The inverse of screen_to_world, with the same fallback view; a change to one needs the matching
// change in the other. Without a camera, world y = 5 gives screen y = 0.
Vec2 Engine::world_to_screen(Vec3 world) const {
    SceneObject* cam = camera_object();
    Vec3 c = cam ? cam->position() : Vec3{0, 0, -10};
    float hh = cam ? cam->camera()->half_height : 5.0f;
    float hw = hh * (kScreenWidth / kScreenHeight);
    return {((world.x - c.x) / (2 * hw) + 0.5f) * kScreenWidth, (0.5f - (world.y - c.y) / (2 * hh)) * kScreenHeight};
}

namespace {

// Whether the object or any of its parents is turned about z (a whole turn
// counts as none). Most objects stand upright: their angle is not even wrapped.
bool turned(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->parent())
        if (p->raw_rotation().z != 0 && wrap_degrees(p->raw_rotation().z) != 0) return true;
    return false;
}

// The upright world rectangle around a collider's box: its half extents.
Vec3 bounds_of(const Engine::ColliderBox& b) {
    // Half axes of (0, 3) and (-1, 0), a box turned by a quarter, give half extents of 1 by 3.
    return {std::fabs(b.ax.x) + std::fabs(b.ay.x), std::fabs(b.ax.y) + std::fabs(b.ay.y), b.half_z};
}

}  // namespace

bool Engine::collider_box(const SceneObject& o, ColliderBox& box) const {
    const BoxCollider* c = o.collider();
    if (!c) return false;
    const Vec3 s = mul(c->size, o.lossy_scale());
    // A mirrored object has a negative scale. Without the absolute value its extents would be
    // negative and the box could not be hit.
    box.half_z = std::fabs(s.z) / 2;
    box.upright = !turned(o);
    if (box.upright) {
        box.center = o.to_world(c->center);
        box.ax = {std::fabs(s.x) / 2, 0, 0};
        box.ay = {0, std::fabs(s.y) / 2, 0};
    } else {
        // The centre and the ends of the two half axes, carried up together.
        Vec3 p[] = {c->center, c->center + Vec3{c->size.x / 2, 0, 0}, c->center + Vec3{0, c->size.y / 2, 0}};
        o.to_world(p, 3);
        // Taking the centre away from the two carried points leaves the half axes with the
        // rotation and scale of the parents in them. Their z is dropped because the tests work in
        // the plane, with depth kept in half_z.
        box.center = p[0];
        box.ax = p[1] - box.center;
        box.ay = p[2] - box.center;
        box.ax.z = box.ay.z = 0;
    }
    return true;
}

// The bounds are upright, so for a turned collider they are larger than its box. On false, center
// and half are left untouched.
bool Engine::collider_bounds(const SceneObject& o, Vec3& center, Vec3& half) const {
    ColliderBox b;
    if (!collider_box(o, b)) return false;
    center = b.center;
    half = bounds_of(b);
    return true;
}

// Points exactly on the edge are outside, for both kinds of box.
bool Engine::ColliderBox::contains(Vec2 p) const {
    if (upright)
        return p.x > center.x - ax.x && p.x < center.x + ax.x && p.y > center.y - ay.y && p.y < center.y + ay.y;
    const float dx = p.x - center.x, dy = p.y - center.y;
    // The point in the box's own axes: solve p - c = a * ax + b * ay.
    const float det = ax.x * ay.y - ax.y * ay.x;
    if (det == 0) return false;  // scaled flat: nothing to press
    // With ax = (0, 2), ay = (-1, 0) and the point at (0.5, 1) from the centre, det is 2, a is 0.5
    // and b is -0.5. Both lie within one half axis, so the point is inside.
    const float a = (dx * ay.y - dy * ay.x) / det, b = (ax.x * dy - ax.y * dx) / det;
    return std::fabs(a) < 1 && std::fabs(b) < 1;
}

// Compares the boxes in the plane and ignores depth. Boxes that merely touch along an edge do not
// overlap.
bool Engine::ColliderBox::overlaps(const ColliderBox& o) const {
    const float dx = o.center.x - center.x, dy = o.center.y - center.y;
    if (upright && o.upright) return std::fabs(dx) < ax.x + o.ax.x && std::fabs(dy) < ay.y + o.ay.y;
    // Separating axes: the normals of the four edge directions.
    const Vec3 edges[] = {ax, ay, o.ax, o.ay};
    for (const Vec3& e : edges) {
        const float nx = -e.y, ny = e.x;
        // An edge of no length gives no direction to test. Left in, it would compare 0 >= 0 and
        // report a gap between boxes that overlap.
        if (nx == 0 && ny == 0) continue;
        const auto reach = [&](const ColliderBox& b) {
            return std::fabs(b.ax.x * nx + b.ax.y * ny) + std::fabs(b.ay.x * nx + b.ay.y * ny);
        };
        // A gap along one normal is enough to separate the boxes. The normals need not have unit
        // length, as both sides of the comparison grow with it.
        if (std::fabs(dx * nx + dy * ny) >= reach(*this) + reach(o)) return false;
    }
    return true;
}

Engine::Ray Engine::ray(Vec2 screen, const SceneObject* camera) const {
    const SceneObject* cam = camera ? camera : camera_object();
    Vec3 origin = cam ? cam->position() : Vec3{0, 0, -10};
    Vec3 p = screen_to_world(screen, 0);
    // screen_to_world knows only the default camera, so for another one the point is worked out
    // here from that camera's own position and half height.
    if (cam && camera && camera != camera_object()) {
        float hh = cam->camera() ? cam->camera()->half_height : 5.0f;
        float hw = hh * (kScreenWidth / kScreenHeight);
        p = {origin.x + (screen.x / kScreenWidth - 0.5f) * 2 * hw, origin.y + (0.5f - screen.y / kScreenHeight) * 2 * hh, 0};
    }
    return {origin, p};
}

std::optional<float> Engine::hit_distance(const Ray& r, const SceneObject& o) const {
    const BoxCollider* c = o.collider();
    if (!c || !c->enabled || o.destroyed || !o.active_in_hierarchy()) return std::nullopt;
    ColliderBox box;
    collider_box(o, box);
    if (!box.contains({r.point.x, r.point.y})) return std::nullopt;
    // The distance along z to the near face: from z = -10 to a box centred at 0 with a half depth
    // of 0.5 it is 9.5.
    float d = (box.center.z - box.half_z) - r.origin.z;
    if (d < 0) return std::nullopt;  // behind the camera
    return d;
}

std::vector<RayHit> Engine::raycast(Vec2 screen, const SceneObject* camera) const {
    const Ray r = ray(screen, camera);
    std::vector<RayHit> hits;
    for (SceneObject* o : with_collider_)
        if (auto d = hit_distance(r, *o)) hits.push_back({o, *d});
    // Nearest first, then the higher sprite order, where no sprite counts as 0. The stable sort
    // leaves full ties in scene order.
    std::stable_sort(hits.begin(), hits.end(), [](const RayHit& a, const RayHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        int oa = a.object->sprite() ? a.object->sprite()->order : 0;
        int ob = b.object->sprite() ? b.object->sprite()->order : 0;
        return oa > ob;
    });
    return hits;
}

SceneObject* Engine::first_hit(Vec2 screen) const {
    // The front of `raycast`'s order without building the list: the nearest,
    // then the highest sorting order, then the first in the scene.
    const Ray r = ray(screen, nullptr);
    SceneObject* best = nullptr;
    float best_distance = 0;
    int best_order = 0;
    for (SceneObject* o : with_collider_) {
        auto d = hit_distance(r, *o);
        if (!d) continue;
        int order = o->sprite() ? o->sprite()->order : 0;
        // The strict comparisons leave a full tie with the earlier object, as the stable sort in
        // raycast does. Change the two orders together.
        if (!best || *d < best_distance || (*d == best_distance && order > best_order)) {
            best = o;
            best_distance = *d;
            best_order = order;
        }
    }
    return best;
}

std::optional<float> Engine::ray_hits(Vec2 screen, const SceneObject& object, const SceneObject* camera) const {
    return hit_distance(ray(screen, camera), object);
}

// Tells whether something other than the given object lies in front of that distance. A hit at
// exactly the same distance does not count.
bool Engine::ray_hits_nearer(Vec2 screen, float distance, const SceneObject& except, const SceneObject* camera) const {
    const Ray r = ray(screen, camera);
    for (const SceneObject* o : with_collider_)
        if (o != &except)
            if (auto d = hit_distance(r, *o); d && *d < distance) return true;
    return false;
}

// --- Time -------------------------------------------------------------------

double Engine::real_time() const { return real_clock_ ? real_clock_->now() : time_; }

// With no device the network counts as reachable.
bool Engine::network_reachable() const { return device_ ? device_->network_reachable() : true; }

// --- The frame ----------------------------------------------------------------

void Engine::run_starts() {
    if (to_start_.empty()) return;
    // The two lists trade places, each keeping its room: a behaviour that
    // waits to start costs no allocation per frame.
    std::vector<std::uint64_t>& ids = starting_;
    // After the swap to_start_ is empty and collects the behaviours attached by the start calls
    // below, which therefore start in the next frame.
    ids.swap(to_start_);
    for (std::uint64_t id : ids) {
        Behaviour* b = behaviour_by_id(id);
        if (!b) continue;
        if (!b->object().active_in_hierarchy() || !b->enabled_) {
            to_start_.push_back(id);  // starts when it first becomes live
            continue;
        }
        // Set before the call, so start is not run a second time even if it fails. Updates and
        // grabs wait for this flag.
        b->started_ = true;
        guarded(*b, "start", [&] { b->start(); });
    }
    ids.clear();
}

// Sets up a made-up touch that add_guided_touch delivers with the input of a frame. The target is
// kept by id because it may be gone by then.
void Engine::guide_press(const SceneObject& target, Vec2 screen) {
    guided_.down = true;
    guided_.touch = {kGuidedFinger, clamp_to_screen(screen), TouchPhase::Began};
    guided_.target = target.id();
}

void Engine::guide_move(Vec2 screen) {
    if (!guided_.down || guided_.touch.phase == TouchPhase::Ended) return;
    guided_.touch.position = clamp_to_screen(screen);
    // A press that has not been delivered yet stays Began, so that a move before the frame does
    // not swallow it; just its position changes.
    if (guided_.touch.phase != TouchPhase::Began) guided_.touch.phase = TouchPhase::Moved;
}

// The touch stays down until add_guided_touch has delivered the Ended phase once.
void Engine::guide_release() {
    if (guided_.down) guided_.touch.phase = TouchPhase::Ended;
}

SceneObject* Engine::guided_target() {
    SceneObject* o = object_by_id(guided_.target);
    return o && !o->destroyed && o->active_in_hierarchy() ? o : nullptr;
}

// In this mode a press anywhere counts as the switch, and the device's touches and mouse buttons
// are then taken out so that run_pointer does not act on them too. The guided finger is left
// alone. It has to run after the poll that fills input_.
void Engine::take_pointer_as_switch() {
    input_.switch_pressed = false;
    if (!pointer_as_switch_) return;
    const auto device = [](const Touch& t) { return t.finger_id != kGuidedFinger; };
    for (const Touch& t : input_.touches)
        if (device(t) && t.phase == TouchPhase::Began) input_.switch_pressed = true;
    if (input_.mouse_went_down) input_.switch_pressed = true;
    std::erase_if(input_.touches, device);
    input_.mouse_held = input_.mouse_went_down = input_.mouse_went_up = false;
}

void Engine::add_guided_touch() {
    // Without a device the touches stay from frame to frame: last frame's
    // guided touch is taken out first.
    if (!input_source_ && input_.guided && !input_.touches.empty()) input_.touches.erase(input_.touches.begin());
    // Tells run_pointer to use the guided target instead of looking for the object under the
    // point.
    input_.guided = guided_.down;
    if (!guided_.down) return;
    // Put at the front, which is where the erase above expects to find it a frame later.
    input_.touches.insert(input_.touches.begin(), guided_.touch);
    // Ended is delivered once. Another phase turns to Stationary for the next frame unless
    // guide_move changes it, so a press, a move and a release in three frames arrive as Began,
    // Moved, Ended.
    if (guided_.touch.phase == TouchPhase::Ended) guided_.down = false;
    else guided_.touch.phase = TouchPhase::Stationary;
}

// A press picks one object and grabs it for its behaviours that want the pointer. They then get
// on_follow while it is held and on_release when it is lifted, wherever the pointer has gone
// meanwhile.
void Engine::run_pointer() {
    Vec2 pos;
    bool down = false, went_down = false, went_up = false;
    if (!input_.pointer(pos, down, went_down, went_up)) {
        if (grab_object_) went_up = true;  // the pointer vanished: treat as lifted
        else return;
    }
    // The handlers run from a copy in a kept buffer: they may end the grab.
    std::vector<std::uint64_t>& ids = pointer_ids_;
    if (went_down && !grab_object_) {
        if (SceneObject* hit = input_.guided ? guided_target() : first_hit(pos)) {
            SceneObject& o = *hit;
            grab_behaviours_.clear();
            for (auto& b : o.behaviours_)
                if (b->wants_pointer() && b->enabled_ && b->started_ && !b->destroyed_) grab_behaviours_.push_back(b->id_);
            // If none of its behaviours wants the pointer nothing is grabbed, and objects behind
            // the front one are not tried.
            if (!grab_behaviours_.empty()) {
                grab_object_ = o.id();
                ids = grab_behaviours_;
                for (auto id : ids)
                    if (Behaviour* b = behaviour_by_id(id)) guarded(*b, "grab", [&] { b->on_grab(); });
            }
        }
    }
    if (!grab_object_) return;
    ids = grab_behaviours_;
    // A press still held gets on_grab and on_follow in the same frame; a press lifted within the
    // frame gets on_grab and then on_release.
    if (down && !went_up) {
        for (auto id : ids)
            if (Behaviour* b = behaviour_by_id(id)) guarded(*b, "follow", [&] { b->on_follow(); });
    } else if (went_up || !down) {
        // The grab is ended before the handlers run, so they find the pointer already free.
        grab_object_ = 0;
        grab_behaviours_.clear();
        for (auto id : ids)
            if (Behaviour* b = behaviour_by_id(id)) guarded(*b, "release", [&] { b->on_release(); });
    }
}

void Engine::run_updates() {
    // In scene order, over the objects with behaviours; objects made during
    // the pass (the newest ids) wait for the next frame.
    const ObjectId newest = next_object_id_ - 1;
    PartList& list = with_behaviours_;
    for (std::size_t i = 0; i < list.size(); ++i) {
        SceneObject& o = *list[i];
        // The list is sorted by id, so what follows is newer still and the walk can stop.
        if (o.id() > newest) break;
        if (o.destroyed || !o.active_in_hierarchy()) continue;
        std::size_t m = o.behaviours_.size();
        for (std::size_t j = 0; j < m && j < o.behaviours_.size(); ++j) {
            Behaviour& b = *o.behaviours_[j];
            if (!b.enabled_ || !b.started_ || b.destroyed_) continue;
            guarded(b, "update", [&] { b.update(); });
        }
        // An update may have attached a first behaviour to an object earlier in the list, which
        // moves this one along.
        i = place_in(list, o, i);
    }
}

void Engine::run_contacts() {
    // A contact needs a live trigger: without one there is nothing to sweep,
    // and no collider's box is made.
    bool any_trigger = false;
    for (const SceneObject* o : with_collider_) {
        const BoxCollider* c = o->collider();
        if (c && c->trigger && c->enabled && !o->destroyed && o->active_in_hierarchy()) {
            any_trigger = true;
            break;
        }
    }
    if (!any_trigger) {
        // Forgotten, so that pairs still touching when a trigger comes alive again are reported as
        // new.
        contacts_.clear();
        return;
    }
    // Every live collider's bounds, once, in scene order. The lists of this
    // pass are kept from frame to frame, so that a frame allocates nothing.
    std::vector<ContactBox>& boxes = contact_boxes_;
    boxes.clear();
    for (SceneObject* o : with_collider_) {
        const BoxCollider* c = o->collider();
        if (!c || !c->enabled || o->destroyed || !o->active_in_hierarchy()) continue;
        ContactBox& b = boxes.emplace_back(ContactBox{o, {}, {}, {}, c->trigger});
        collider_box(*o, b.shape);
        b.c = b.shape.center;
        // The sweep uses these upright bounds, while the exact test uses the shape itself, which
        // may be turned.
        b.h = bounds_of(b.shape);
    }
    // Sweep along x: only boxes whose spans come near each other are tested,
    // so the cost grows with the colliders and their overlaps, not their
    // square. The exact test is the one below; the sweep's margin only keeps
    // rounding from hiding a candidate.
    constexpr float kMargin = 1e-3f;
    auto left_of = [&](std::size_t i) { return boxes[i].c.x - boxes[i].h.x; };
    // The index settles equal left edges, which makes the order the same on every run.
    auto before = [&](std::size_t a, std::size_t b) {
        float la = left_of(a), lb = left_of(b);
        return la != lb ? la < lb : a < b;
    };
    // The order by left edge is kept from the last frame: objects barely move
    // between frames, so an insertion sort puts it right in about one pass.
    // When the colliders came or went, it is made afresh.
    std::vector<std::size_t>& by_left = contact_order_;
    // With the count unchanged the old list is still a permutation of the indices, so the
    // insertion sort gives the right order even if some colliders were exchanged for others; it
    // just takes longer.
    if (by_left.size() != boxes.size()) {
        by_left.resize(boxes.size());
        for (std::size_t i = 0; i < boxes.size(); ++i) by_left[i] = i;
        std::sort(by_left.begin(), by_left.end(), before);
    } else {
        for (std::size_t i = 1; i < by_left.size(); ++i) {
            std::size_t v = by_left[i], j = i;
            for (; j > 0 && before(v, by_left[j - 1]); --j) by_left[j] = by_left[j - 1];
            by_left[j] = v;
        }
    }
    // A contact is reported as the scene-order scan over triggers would find
    // it: from the trigger (the earlier one when both are), in the order of
    // that trigger and then of the other object.
    std::vector<ContactBegan>& began = contact_began_;
    std::vector<ContactKey>& now = contacts_now_;
    std::vector<std::size_t>& open = contact_open_;
    began.clear();
    now.clear();
    open.clear();
    for (std::size_t i : by_left) {
        const ContactBox& b = boxes[i];
        const float left = b.c.x - b.h.x - kMargin;
        // Left edges only rise along the sweep, so a box that ends before this one begins cannot
        // meet a later one either and can be dropped.
        std::erase_if(open, [&](std::size_t j) { return boxes[j].c.x + boxes[j].h.x < left; });
        for (std::size_t j : open) {
            const ContactBox& a = boxes[j];
            if (!a.trigger && !b.trigger) continue;
            if (!a.shape.overlaps(b.shape)) continue;
            // With triggers at indices 2 and 5, t is 2 and o is 5. If just the one at 5 is a
            // trigger, t is 5 and o is 2.
            std::size_t t = a.trigger && (!b.trigger || j < i) ? j : i;
            std::size_t o = t == j ? i : j;
            ObjectId ti = boxes[t].o->id(), oi = boxes[o].o->id();
            // Smaller id first, so a pair has the same key whichever box the sweep meets first.
            ContactKey key{std::min(ti, oi), std::max(ti, oi)};
            now.push_back(key);
            if (!std::binary_search(contacts_.begin(), contacts_.end(), key)) began.push_back({t, o});
        }
        open.push_back(i);
    }
    std::sort(began.begin(), began.end(),
              [](const ContactBegan& x, const ContactBegan& y) { return x.t != y.t ? x.t < y.t : x.o < y.o; });
    // The binary search above needs last frame's keys sorted, and these become last frame's keys
    // with the swap below.
    std::sort(now.begin(), now.end());
    contacts_.swap(now);
    // Handlers run after the sweep is complete, so what they move or destroy does not disturb the
    // pairs found; movements count from the next frame.
    for (const ContactBegan& g : began) {
        SceneObject* a = boxes[g.t].o;
        SceneObject* b = boxes[g.o].o;
        // The trigger's behaviours hear of the contact first, then the other object's. Once the
        // other object is destroyed, the calls that would name it are skipped.
        for (SceneObject* self : {a, b}) {
            SceneObject* other = self == a ? b : a;
            std::size_t m = self->behaviours_.size();
            for (std::size_t j = 0; j < m && j < self->behaviours_.size(); ++j) {
                Behaviour& beh = *self->behaviours_[j];
                if (!beh.enabled_ || beh.destroyed_ || other->destroyed) continue;
                guarded(beh, "contact", [&] { beh.on_contact(*other); });
            }
        }
    }
}

void Engine::frame(double dt) {
    ++frame_;
    dt_ = static_cast<float>(dt);
    time_ += dt;
    if (input_source_) input_source_->poll(input_);
    // The device's input is turned into the switch before the guided touch is added, and both come
    // before the passes that read input_.
    take_pointer_as_switch();
    add_guided_touch();

    run_starts();
    run_pointer();
    run_updates();
    run_contacts();
    run_routines();
    run_delayed();
    tweens_.update(dt);
    run_animators();
    // Marked objects are freed here, after the last pass that may hold references to them and
    // before a pending scene is switched to.
    if (destroy_pending_) flush_destroyed();
    if (scene_first_frame_) {
        // A level makes what it will show (its feedback objects, buttons'
        // sounds) when it starts: the stock of recycled blocks that this
        // took from is topped up again before play.
        scene_first_frame_ = false;
        lay_in_stock();
    }
    // ready_ can hold a load back: the request stays pending and is asked about again next frame.
    // The name came from the catalogue in load_scene, so its entry is there to be dereferenced.
    if (!pending_load_.empty() && (!ready_ || ready_(*scene_info(pending_load_)))) {
        std::string name, fallback;
        // Emptied before the switch, so that a load_scene call made while the new scene is being
        // set up is kept for the next frame.
        name.swap(pending_load_);
        fallback.swap(pending_fallback_);
        const SceneInfo* info = scene_info(name);
        // A failed switch has left the old scene running, so if the fallback is empty, unknown or
        // fails as well, play goes on there.
        if (info && !switch_scene(*info) && !fallback.empty())
            if (const SceneInfo* back = scene_info(fallback)) {
                log_.info("scene \"" + info->name + "\" could not start; going to \"" + back->name + "\"");
                switch_scene(*back);
            }
    }
    run_after_frame();
}

// A hook added by a running hook first runs in the next frame.
Engine::AfterFrameHandle Engine::add_after_frame(std::function<void()> hook) {
    std::uint64_t id = next_hook_id_++;
    (running_hooks_ ? hooks_added_ : after_frame_).push_back({id, std::move(hook), false});
    return {id};
}

// Only marks, in both lists, so that a hook can remove itself or a later one while the loop runs.
// A handle that is no longer listed does nothing.
void Engine::remove_after_frame(AfterFrameHandle handle) {
    for (auto* list : {&after_frame_, &hooks_added_})
        for (AfterFrameHook& h : *list)
            if (h.id == handle.id) h.removed = true;
}

void Engine::run_after_frame() {
    // A hook may add or remove hooks while it runs: removal only marks, and
    // hooks added now wait in their own list until the loop is over.
    running_hooks_ = true;
    for (AfterFrameHook& h : after_frame_)
        if (!h.removed) h.run();
    running_hooks_ = false;
    std::erase_if(after_frame_, [](const AfterFrameHook& h) { return h.removed; });
    // A hook that was added and removed during the same run moves over with its mark, is skipped
    // next time and is erased then.
    for (AfterFrameHook& h : hooks_added_) after_frame_.push_back(std::move(h));
    hooks_added_.clear();
}

}  // namespace kiln
