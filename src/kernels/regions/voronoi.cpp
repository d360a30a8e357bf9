/*
 * Two ways to get a Voronoi diagram from flat arrays of (x, y) floats. voronoi_edges drives
 * VoronoiDiagramGenerator and hands each edge to a callback. voronoi_process gathers those edges
 * and returns them newest first. The Voronoi class runs its own sweep along x. add_point queues
 * sites and grows a bounding box; process then takes sites and circle events in x order, keeping a
 * left-to-right linked list of arcs, and finish_edges closes what is still open. Arcs, events and
 * segments live in deques, which keep element addresses stable as elements are appended, so the
 * raw pointers between them stay valid.
 */
#include "kernels/regions/voronoi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

bool voronoi_edges(std::vector<PointVDG> sites, int width, int height,
                   const std::function<void(float x1, float y1, float x2, float y2)>& edge) {
    // The nothrow form turns a failed allocation into a false return instead of an exception.
    std::unique_ptr<VoronoiDiagramGenerator> generator(new (std::nothrow) VoronoiDiagramGenerator);
    if (!generator) {
        std::fprintf(stderr, "voronoi: out of memory for %zu points\n", sites.size());
        return false;
    }
    // The lambda holds edge by reference, which is sound because the generator is destroyed before
    // this call returns.
    generator->setEdgeSink(
        [&edge](const VoronoiDiagramGenerator::OutputEdge& e) { edge(e.x1, e.y1, e.x2, e.y2); });
    return generator->generateVoronoi(std::move(sites), 0.0f, float(width), 0.0f, float(height), 0.0f, false);
}

float* voronoi_process(const float* points, int count, int* edge_count, int width, int height) {
    *edge_count = 0;
    std::vector<PointVDG> sites;
    std::vector<float> edges;
    try {
        // A negative count gives no sites; points must hold 2 * count floats.
        sites.resize(count > 0 ? size_t(count) : 0);
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "voronoi: out of memory for %d points\n", count);
        return nullptr;
    }
    for (size_t i = 0; i < sites.size(); ++i)
        sites[i] = {points[2 * i], points[2 * i + 1]};
    // The sweep answers false when keeping an edge here runs out of memory too.
    if (!voronoi_edges(std::move(sites), width, height, [&edges](float x1, float y1, float x2, float y2) {
            edges.insert(edges.end(), {x1, y1, x2, y2});
        }))
        return nullptr;
    // Four floats make one edge.
    const size_t made = edges.size() / 4;
    // For zero edges, new[] still returns a non-null zero-length array, so null here means only
    // that memory ran out.
    auto* result = new (std::nothrow) float[edges.size()];
    if (!result) {
        std::fprintf(stderr, "voronoi: out of memory for %zu edges\n", made);
        return nullptr;
    }
    // This reverses the order: with made = 3, result slot 0 gets edges[8..11] (the last edge made)
    // and slot 2 gets edges[0..3].
    for (size_t i = 0; i < made; ++i)
        std::copy_n(&edges[(made - 1 - i) * 4], 4, result + i * 4);
    *edge_count = int(made);
    return result;
}

// Only the first end point sticks, so a segment reached both by a circle event and by finish_edges
// keeps the earlier one.
void Voronoi::seg::finish(point p) {
    if (done) return;
    end = p;
    done = true;
}

// The box starts at 0, 0 and is only ever widened, so it always contains the origin.
void Voronoi::add_point(point p) {
    // Unordered values would break the queue's ordering.
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return;
    points.push(p);
    if (p.x < X0) X0 = p.x;
    if (p.y < Y0) Y0 = p.y;
    if (p.x > X1) X1 = p.x;
    if (p.y > Y1) Y1 = p.y;
}

// Appending to a deque leaves earlier elements in place, so the returned pointer stays valid while
// the instance lives.
Voronoi::arc* Voronoi::new_arc(point p, arc* prev, arc* next) {
    arcs.push_back(arc{p, prev, next, nullptr, nullptr, nullptr});
    return &arcs.back();
}

// The end point is meaningless until finish sets done.
Voronoi::seg* Voronoi::new_seg(point start) {
    output.push_back(seg{start, {0, 0}, false});
    return &output.back();
}

void Voronoi::process() {
    // The box is widened by a fifth of its extent plus one on each side: X0 = 0 and X1 = 9 give dx
    // = 2, so the box becomes -2..11.
    const double dx = (X1 - X0 + 1) / 5.0;
    const double dy = (Y1 - Y0 + 1) / 5.0;
    X0 -= dx;
    X1 += dx;
    Y0 -= dy;
    Y1 += dy;
    while (!points.empty()) {
        // A circle event at the same x as the next site goes first.
        if (!events.empty() && events.top()->x <= points.top().x)
            process_event();
        else
            process_point();
    }
    // Once every site is placed, the remaining circle events still close arcs.
    while (!events.empty())
        process_event();
    finish_edges();
}

void Voronoi::process_point() {
    // The point queue yields the smallest x first, and the smaller y on a tie.
    const point p = points.top();
    points.pop();
    front_insert(p);
}

void Voronoi::process_event() {
    event* e = events.top();
    events.pop();
    // Events superseded by check_circle_event stay in the queue and event_store; they are skipped
    // here.
    if (!e->valid) return;
    // The new segment starts at the circle's centre. It becomes the border between the vanishing
    // arc's two neighbours, as prev->s1 and next->s0.
    seg* s = new_seg(e->p);
    arc* a = e->a;
    if (a->prev) {
        a->prev->next = a->next;
        a->prev->s1 = s;
    }
    if (a->next) {
        a->next->prev = a->prev;
        a->next->s0 = s;
    }
    // Both borders of the removed arc end at the same centre.
    if (a->s0) a->s0->finish(e->p);
    if (a->s1) a->s1->finish(e->p);
    // The neighbours now form new triples, so their circle events are recomputed at this event's
    // x.
    if (a->prev) check_circle_event(a->prev, e->x);
    if (a->next) check_circle_event(a->next, e->x);
}

void Voronoi::front_insert(point p) {
    // The first site becomes the only arc.
    if (!root) {
        root = new_arc(p, nullptr, nullptr);
        return;
    }
    for (arc* i = root; i; i = i->next) {
        point z, zz;
        // z is the point on arc i's parabola at p.y, where the new arc's borders start.
        if (!intersect(p, i, &z)) continue;
        arc* next = i->next;
        if (next && intersect(p, next, &zz)) {
            // p falls on the break point of i and next: their border ends here, no arc is lost.
            if (i->s1) i->s1->finish(z);
        } else {
            // The new arc splits i: a copy of i goes on its right.
            arc* copy = new_arc(i->p, i, next);
            if (next) next->prev = copy;
            copy->s1 = i->s1;
            next = copy;
        }
        // The new arc sits between i and either the copy or the original next arc.
        arc* a = new_arc(p, i, next);
        i->next = a;
        next->prev = a;
        // Both new segments start at z and trace the two borders leaving the new arc.
        i->s1 = a->s0 = new_seg(z);
        a->s1 = next->s0 = new_seg(z);
        // Each of the three arcs whose neighbours changed gets its circle event redone at the
        // sweep position p.x.
        check_circle_event(a, p.x);
        check_circle_event(i, p.x);
        check_circle_event(next, p.x);
        return;
    }
    // No arc lies over p (it shares the first x): append it at the end.
    arc* i = root;
    while (i->next)
        i = i->next;
    i->next = new_arc(p, i, nullptr);
    // Two sites with equal x are bordered by the horizontal line halfway between them in y, traced
    // here from the box's left side.
    const point start{X0, (i->next->p.y + i->p.y) / 2};
    i->s1 = i->next->s0 = new_seg(start);
}

void Voronoi::check_circle_event(arc* i, double x0) {
    // A pending event is cancelled unless it falls at exactly x0; events at the current x stay
    // valid in the queue.
    if (i->e && i->e->x != x0) i->e->valid = false;
    i->e = nullptr;
    // The end arcs have no triple, so they have no circle.
    if (!i->prev || !i->next) return;
    double x;
    point o;
    // Only circles whose right edge lies ahead of the sweep are queued; at x0 = 5, a circle
    // reaching only to x = 4 is ignored.
    if (circle(i->prev->p, i->p, i->next->p, &x, &o) && x > x0) {
        // The event is stored in the deque so the queue's pointer to it stays valid.
        event_store.push_back(event{x, o, i, true});
        i->e = &event_store.back();
        events.push(i->e);
    }
}

bool Voronoi::circle(point a, point b, point c, double* x, point* o) const {
    // Only a clockwise turn closes an arc.
    if ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y) > 0) return false;
    // These lines compute the circumcentre. For a = (0,0), b = (0,2), c = (2,0): A = 0, B = 2, C =
    // 2, D = 0, E = 4, F = 4 and G = -8, so o = (1, 1). Then x = 1 + sqrt(2), about 2.414, which
    // is where the sweep touches the circle's right side.
    const double A = b.x - a.x, B = b.y - a.y;
    const double C = c.x - a.x, D = c.y - a.y;
    const double E = A * (a.x + b.x) + B * (a.y + b.y);
    const double F = C * (a.x + c.x) + D * (a.y + c.y);
    const double G = 2 * (A * (c.y - b.y) - B * (c.x - b.x));
    if (G == 0) return false; // collinear
    o->x = (D * E - B * F) / G;
    o->y = (A * F - C * E) / G;
    *x = o->x + std::sqrt((a.x - o->x) * (a.x - o->x) + (a.y - o->y) * (a.y - o->y));
    return true;
}

bool Voronoi::intersect(point p, arc* i, point* result) const {
    // A site lying on the sweep line has a degenerate parabola, so nothing falls under it.
    if (i->p.x == p.x) return false;
    double a = 0, b = 0;
    // a and b are the y of arc i's break points with its neighbours at sweep position p.x; a
    // missing neighbour leaves that side open.
    if (i->prev) a = intersection(i->prev->p, i->p, p.x).y;
    if (i->next) b = intersection(i->p, i->next->p, p.x).y;
    if ((!i->prev || a <= p.y) && (!i->next || p.y <= b)) {
        result->y = p.y;
        // This is the x equidistant from i's site and the sweep line x = p.x at height p.y. For i
        // at (0,0) and p at (2,0): (0 + 0 - 4) / (0 - 4) = 1.
        result->x = (i->p.x * i->p.x + (i->p.y - result->y) * (i->p.y - result->y) - p.x * p.x) /
                    (2 * i->p.x - 2 * p.x);
        return true;
    }
    return false;
}

// Where the parabolas of p0 and p1 meet with the sweep line at l.
Voronoi::point Voronoi::intersection(point p0, point p1, double l) const {
    point res{0, 0};
    point p = p0;
    // Sites with equal x meet halfway between them in y.
    if (p0.x == p1.x) {
        res.y = (p0.y + p1.y) / 2;
    } else if (p1.x == l) {
        res.y = p1.y;
    } else if (p0.x == l) {
        res.y = p0.y;
        p = p1;
    } else {
        // This solves a*y*y + b*y + c = 0, which comes from setting the two parabolas equal, and
        // takes the root with the minus sign.
        const double z0 = 2 * (p0.x - l);
        const double z1 = 2 * (p1.x - l);
        const double a = 1 / z0 - 1 / z1;
        const double b = -2 * (p0.y / z0 - p1.y / z1);
        const double c = (p0.y * p0.y + p0.x * p0.x - l * l) / z0 - (p1.y * p1.y + p1.x * p1.x - l * l) / z1;
        res.y = (-b - std::sqrt(b * b - 4 * a * c)) / (2 * a);
    }
    // x comes from p's parabola at the found y, in the same way as in intersect.
    res.x = (p.x * p.x + (p.y - res.y) * (p.y - res.y) - l * l) / (2 * p.x - 2 * l);
    return res;
}

void Voronoi::finish_edges() {
    // The sweep is pushed past the box by its width plus its height, and doubled below, so open
    // borders end far outside the box. Segments already done ignore this.
    const double l = X1 + (X1 - X0) + (Y1 - Y0);
    for (arc* i = root; i && i->next; i = i->next)
        if (i->s1) i->s1->finish(intersection(i->p, i->next->p, l * 2));
}

void Voronoi::print_output() const {
    // The box is printed first, then one segment per line.
    std::printf("%f %f %f %f\n", X0, X1, Y0, Y1);
    for (const seg& s : output)
        std::printf("%f %f %f %f\n", s.start.x, s.start.y, s.end.x, s.end.y);
}

float* voronoi_process1(const float* points, int count, int* out_count) {
    Voronoi v;
    // Non-finite pairs are dropped by add_point; points must hold 2 * count floats.
    for (int i = 0; i < count; ++i)
        v.add_point({points[2 * i], points[2 * i + 1]});
    v.process();
    const auto& segs = v.segments();
    // Plain new[] throws std::bad_alloc on failure instead of returning null.
    auto* result = new float[4 * segs.size()];
    float* out = result;
    for (const auto& s : segs) {
        *out++ = float(s.start.x);
        *out++ = float(s.start.y);
        *out++ = float(s.end.x);
        *out++ = float(s.end.y);
    }
    *out_count = int(segs.size());
    return result;
}
