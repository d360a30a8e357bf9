/*
 * Builds a Voronoi diagram of 2D points with a sweep that takes sites in ascending (y, x) order
 * and interleaves them with circle events kept in a bucketed priority queue (m_PQhash). The
 * current boundary is a doubly linked list of half-edges between two sentinels, found quickly
 * through a hash on x (m_ELhash). Edges, half-edges and vertices come from block free lists and
 * are recycled through reference counts. Finished edges are clipped to the caller's box and then
 * either passed to m_edgeSink or stored; with vectorInfo, numbered vertices are linked and chains
 * are collapsed into pairs that getNextVertexPair reads. generateVoronoi always resets first, and
 * its final cleanup frees only the sweep structures, keeping the output.
 */
#include "kernels/regions/VoronoiDiagramGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

namespace {

// Side indices of an edge's ends and of a half-edge; re - lr gives the opposite side.
constexpr int le = 0;
constexpr int re = 1;

// Hash slot or bucket of a position scaled to n slots. Clamping happens in float so that
// far-away circle events never convert an out-of-range value to int.
int slot(float scaled, int n) {
    // Negative and NaN positions both fall to slot 0. With n = 8, 3.7 gives 3 and 8.0 gives 7.
    if (!(scaled > 0.0f)) return 0;
    if (scaled >= float(n)) return n - 1;
    return int(scaled);
}

} // namespace

// When the chain is empty, a whole block of blockSize nodes is allocated and threaded onto it, and
// the block is kept in m_blocks. Every item handed out therefore stays valid until clear(),
// however often it is freed and taken again.
template <class T> T* VoronoiDiagramGenerator::Freelist<T>::get(int blockSize) {
    if (!m_head) {
        auto block = std::make_unique<Node[]>(size_t(blockSize));
        // Each node is pushed onto the head, so the block's last node is handed out first.
        for (int i = 0; i < blockSize; ++i) {
            block[i].free.nextfree = m_head;
            m_head = &block[i].free;
        }
        m_blocks.push_back(std::move(block));
    }
    Freenode* node = m_head;
    m_head = node->nextfree;
    return &reinterpret_cast<Node*>(node)->item;
}

// The item goes back on top of the chain and is reused by the next get. Nothing is destroyed and
// its block keeps the memory.
template <class T> void VoronoiDiagramGenerator::Freelist<T>::free(T* item) {
    auto* node = reinterpret_cast<Node*>(item);
    node->free.nextfree = m_head;
    m_head = &node->free;
}

// Drops every block at once, which invalidates every item ever handed out. The next get starts a
// fresh block.
template <class T> void VoronoiDiagramGenerator::Freelist<T>::clear() {
    m_head = nullptr;
    m_blocks.clear();
    m_blocks.shrink_to_fit();
}

VoronoiDiagramGenerator::VoronoiDiagramGenerator() = default;

VoronoiDiagramGenerator::~VoronoiDiagramGenerator() {
    reset();
}

// Swapping with empty vectors releases their capacity as well as their contents. A zero cursor
// makes getNextVertexPair report nothing until pairs are built again.
void VoronoiDiagramGenerator::reset() {
    cleanup();
    cleanupEdges();
    std::vector<PointVDG>().swap(m_vertexCoords);
    std::vector<VertexLink>().swap(m_vertexLinks);
    std::vector<VertexPair>().swap(m_vertexPairs);
    m_pairCursor = 0;
}

// Frees only the sweep structures; output edges, vertex coordinates and pairs survive. The
// sentinel and bottom-site pointers are nulled because their storage belonged to the dropped
// blocks and vectors.
void VoronoiDiagramGenerator::cleanup() {
    std::vector<PointVDG>().swap(m_sites);
    m_hfl.clear();
    m_efl.clear();
    m_sfl.clear();
    std::vector<Halfedge*>().swap(m_ELhash);
    std::vector<Halfedge>().swap(m_PQhash);
    m_ELleftend = m_ELrightend = nullptr;
    m_bottomsite = nullptr;
    m_PQcount = m_PQmin = 0;
}

void VoronoiDiagramGenerator::cleanupEdges() {
    std::vector<OutputEdge>().swap(m_voronoiEdges);
    std::vector<OutputEdge>().swap(m_delaunayEdges);
}

// xValues and yValues must each hold numPoints values, and a negative count is treated as no
// sites. If the copy runs out of memory, the generator is left reset and false is returned.
bool VoronoiDiagramGenerator::generateVoronoi(const float* xValues, const float* yValues, int numPoints,
                                              float minX, float maxX, float minY, float maxY, float minDist,
                                              bool vectorInfo) {
    std::vector<PointVDG> sites;
    try {
        sites.resize(size_t(std::max(numPoints, 0)));
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "Voronoi diagram: out of memory for %d sites\n", numPoints);
        reset();
        return false;
    }
    for (size_t i = 0; i < sites.size(); ++i)
        sites[i] = {xValues[i], yValues[i]};
    return generateVoronoi(std::move(sites), minX, maxX, minY, maxY, minDist, vectorInfo);
}

// Takes the sites by value and filters, sorts and de-duplicates them in place. Any allocation
// failure from here to the end of the sweep resets everything and returns false. With no usable
// sites it still returns true, with no output.
bool VoronoiDiagramGenerator::generateVoronoi(std::vector<PointVDG> sites, float minX, float maxX, float minY,
                                              float maxY, float minDist, bool vectorInfo) {
    reset();
    m_minDistanceBetweenSites = minDist;
    m_vectorInfo = vectorInfo;
    m_nvertices = 0;
    m_nedges = 0;
    m_siteidx = 0;
    const size_t numPoints = sites.size();
    try {
        m_sites = std::move(sites);
        // A non-finite site has no place in the sweep and would break the sort.
        m_sites.erase(
            std::remove_if(m_sites.begin(), m_sites.end(),
                           [](const PointVDG& p) { return !std::isfinite(p.x) || !std::isfinite(p.y); }),
            m_sites.end());
        for (size_t i = 0; i < m_sites.size(); ++i) {
            const float x = m_sites[i].x;
            const float y = m_sites[i].y;
            if (i == 0) {
                m_xmin = m_xmax = x;
                m_ymin = m_ymax = y;
            } else {
                // The min and max start equal, so a value below the min can never also be above
                // the max.
                if (x < m_xmin)
                    m_xmin = x;
                else if (x > m_xmax)
                    m_xmax = x;
                if (y < m_ymin)
                    m_ymin = y;
                else if (y > m_ymax)
                    m_ymax = y;
            }
        }
        // This (y, x) order is the sweep order. nextone depends on it, the loop compares circle
        // events in the same order, and unique needs equal points next to each other.
        std::sort(m_sites.begin(), m_sites.end(), [](const PointVDG& a, const PointVDG& b) {
            return a.y < b.y || (a.y == b.y && a.x < b.x);
        });
        // Coincident sites have no bisector; keep one of each.
        m_sites.erase(
            std::unique(m_sites.begin(), m_sites.end(),
                        [](const PointVDG& a, const PointVDG& b) { return a.x == b.x && a.y == b.y; }),
            m_sites.end());
        m_nsites = int(m_sites.size());
        // Sizes the free-list blocks and both hashes: 96 sites give sqrt(100) = 10, so blocks of
        // 10 nodes, 20 edge-list slots and 40 queue buckets. With no sites the value is 2.
        m_sqrtNsites = int(std::sqrt(double(float(m_nsites + 4))));
        m_deltax = m_xmax - m_xmin;
        m_deltay = m_ymax - m_ymin;
        // Sites on one vertical or horizontal line leave a zero extent to divide by.
        if (m_deltax == 0.0f) m_deltax = 1.0f;
        if (m_deltay == 0.0f) m_deltay = 1.0f;
        // The box may be given with its bounds in either order.
        m_borderMinX = std::min(minX, maxX);
        m_borderMaxX = std::max(minX, maxX);
        m_borderMinY = std::min(minY, maxY);
        m_borderMaxY = std::max(minY, maxY);
        plotinit();

        if (m_nsites > 0) voronoi();
        if (m_vectorInfo) buildVertexPairs();
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "Voronoi diagram: out of memory for %zu sites\n", numPoints);
        reset();
        return false;
    }
    cleanup();
    return true;
}

void VoronoiDiagramGenerator::plotinit() {
    const float dy = m_ymax - m_ymin;
    const float dx = m_xmax - m_xmin;
    const float d = float((dx > dy ? dx : dy) * 1.1);
    m_plotMinX = m_xmin - (d - dx) / 2;
    m_plotMaxX = m_xmax + (d - dx) / 2;
    m_plotMinY = m_ymin - (d - dy) / 2;
    m_plotMaxY = m_ymax + (d - dy) / 2;
    m_plotRadius = (m_plotMaxX - m_plotMinX) / 350;
    openpl();
    range(m_plotMinX, m_plotMinY, m_plotMaxX, m_plotMaxY);
}

// Hands out the sorted sites one by one and returns nullptr after the last.
const PointVDG* VoronoiDiagramGenerator::nextone() {
    return m_siteidx < m_nsites ? &m_sites[size_t(m_siteidx++)] : nullptr;
}

// Vertex sites are shared by queued half-edges and by edge ends, and each of these holds one
// count.
void VoronoiDiagramGenerator::ref(Site* v) {
    ++v->refcnt;
}

// At zero, nothing refers to the vertex any more, so it goes back to m_sfl.
void VoronoiDiagramGenerator::deref(Site* v) {
    if (--v->refcnt == 0) m_sfl.free(v);
}

float VoronoiDiagramGenerator::dist(const PointVDG& s, const PointVDG& t) {
    const float dx = s.x - t.x;
    const float dy = s.y - t.y;
    return std::sqrt(dx * dx + dy * dy);
}

// For a left half-edge the region on its left is reg[le], otherwise reg[re]. The sentinels carry
// no edge and report the first swept site.
const PointVDG* VoronoiDiagramGenerator::leftreg(Halfedge* he) const {
    if (!he->ELedge) return m_bottomsite;
    return he->ELpm == le ? he->ELedge->reg[le] : he->ELedge->reg[re];
}

const PointVDG* VoronoiDiagramGenerator::rightreg(Halfedge* he) const {
    if (!he->ELedge) return m_bottomsite;
    return he->ELpm == le ? he->ELedge->reg[re] : he->ELedge->reg[le];
}

// Vertices are numbered in creation order. With vectorInfo, each number is also its index in
// m_vertexCoords.
void VoronoiDiagramGenerator::makevertex(Site* v) {
    v->sitenbr = m_nvertices++;
    if (m_vectorInfo) m_vertexCoords.push_back(v->coord);
    out_vertex(v);
}

// Builds the perpendicular bisector a x + b y = c of two distinct sites. It divides by the larger
// of |dx| and |dy|, so that coefficient becomes exactly 1 and the divisor is never zero. For s1
// (0, 0) and s2 (4, 2): c = 10, then a = 1, b = 0.5, c = 2.5, and the midpoint (2, 1) satisfies
// the line.
VoronoiDiagramGenerator::Edge* VoronoiDiagramGenerator::bisect(const PointVDG* s1, const PointVDG* s2) {
    Edge* e = m_efl.get(m_sqrtNsites);
    e->reg[0] = s1;
    e->reg[1] = s2;
    e->ep[0] = e->ep[1] = nullptr;
    e->clipped = false;

    const float dx = s2->x - s1->x;
    const float dy = s2->y - s1->y;
    const float adx = dx > 0 ? dx : -dx;
    const float ady = dy > 0 ? dy : -dy;
    e->c = s1->x * dx + s1->y * dy + (dx * dx + dy * dy) * 0.5f;
    if (adx > ady) {
        e->a = 1.0f;
        e->b = dy / dx;
        e->c /= dx;
    } else {
        e->b = 1.0f;
        e->a = dx / dy;
        e->c /= dy;
    }
    // The number is read before the increment, so edges count from 0.
    e->edgenbr = m_nedges;
    out_bisector(e);
    ++m_nedges;
    return e;
}

void VoronoiDiagramGenerator::out_bisector(Edge* e) {
    if (!m_generateDelaunay) return;
    // Site pairs closer than the minimum distance are not recorded as Delaunay edges.
    if (m_minDistanceBetweenSites > dist(*e->reg[0], *e->reg[1])) return;
    m_delaunayEdges.push_back({e->reg[0]->x, e->reg[0]->y, e->reg[1]->x, e->reg[1]->y});
}

// Returns where the bisectors of two half-edges cross, as a new vertex with zero references. It
// returns nullptr for a sentinel, for a shared upper site, or for nearly parallel lines (|d| <
// 1e-10).
VoronoiDiagramGenerator::Site* VoronoiDiagramGenerator::intersect(Halfedge* el1, Halfedge* el2) {
    Edge* e1 = el1->ELedge;
    Edge* e2 = el2->ELedge;
    if (!e1 || !e2) return nullptr;
    if (e1->reg[1] == e2->reg[1]) return nullptr;

    // Cramer's rule: for x = 1 (a 1, b 0, c 1) and y = 2 (a 0, b 1, c 2), d = 1, which gives (1,
    // 2).
    const float d = e1->a * e2->b - e1->b * e2->a;
    if (-1.0e-10 < double(d) && double(d) < 1.0e-10) return nullptr;
    const float xint = (e1->c * e2->b - e2->c * e1->b) / d;
    const float yint = (e1->a * e2->c - e2->a * e1->c) / d;

    Halfedge* el;
    Edge* e;
    const PointVDG& r1 = *e1->reg[1];
    const PointVDG& r2 = *e2->reg[1];
    // Tests the half-edge whose upper site comes first in sweep order. A left half-edge only
    // covers points left of that site and a right one only points at or right of it, so a crossing
    // on the other side is no event.
    if (r1.y < r2.y || (r1.y == r2.y && r1.x < r2.x)) {
        el = el1;
        e = e1;
    } else {
        el = el2;
        e = e2;
    }
    const bool rightOfSite = xint >= e->reg[1]->x;
    if ((rightOfSite && el->ELpm == le) || (!rightOfSite && el->ELpm == re)) return nullptr;

    Site* v = m_sfl.get(m_sqrtNsites);
    v->refcnt = 0;
    v->sitenbr = -1;
    v->coord = {xint, yint};
    return v;
}

// Whether p lies right of the half-edge's transformed bisector at p's height.
bool VoronoiDiagramGenerator::right_of(Halfedge* el, const PointVDG& p) const {
    // If p's side of the upper site already decides the answer, it returns at once. Otherwise, for
    // a = 1 edges, two quick comparisons are tried before an exact one. For other edges, p is
    // above when (p.y - yl)^2 exceeds the squared distance from (p.x, yl) to the upper site. The
    // result is inverted for right half-edges.
    const Edge* e = el->ELedge;
    const PointVDG* topsite = e->reg[1];
    const bool rightOfSite = p.x > topsite->x;
    if (rightOfSite && el->ELpm == le) return true;
    if (!rightOfSite && el->ELpm == re) return false;

    bool above;
    if (e->a == 1.0f) {
        const float dyp = p.y - topsite->y;
        const float dxp = p.x - topsite->x;
        bool fast = false;
        if ((!rightOfSite && e->b < 0.0f) || (rightOfSite && e->b >= 0.0f)) {
            above = dyp >= e->b * dxp;
            fast = above;
        } else {
            above = p.x + p.y * e->b > e->c;
            if (e->b < 0.0f) above = !above;
            if (!above) fast = true;
        }
        if (!fast) {
            const float dxs = topsite->x - e->reg[0]->x;
            above = e->b * (dxp * dxp - dyp * dyp) <
                    double(dxs * dyp) * (1.0 + 2.0 * double(dxp) / double(dxs) + double(e->b * e->b));
            if (e->b < 0.0f) above = !above;
        }
    } else {
        const float yl = e->c - e->a * p.x;
        const float t1 = p.y - yl;
        const float t2 = p.x - topsite->x;
        const float t3 = yl - topsite->y;
        above = t1 * t1 > t2 * t2 + t3 * t3;
    }
    return el->ELpm == le ? above : !above;
}

// Records s as end lr and references it. Once both ends are known, the edge is output, clipped,
// releases both end references and returns to m_efl.
void VoronoiDiagramGenerator::endpoint(Edge* e, int lr, Site* s) {
    e->ep[lr] = s;
    ref(s);
    if (!e->ep[re - lr]) return;
    out_ep(e);
    clip_line(e);
    deref(e->ep[le]);
    deref(e->ep[re]);
    m_efl.free(e);
}

// A null vertex marks the half-edge as not queued, which PQdelete relies on. ELrefcnt counts the
// hash slots pointing at it.
VoronoiDiagramGenerator::Halfedge* VoronoiDiagramGenerator::HEcreate(Edge* e, int pm) {
    Halfedge* he = m_hfl.get(m_sqrtNsites);
    he->ELleft = he->ELright = nullptr;
    he->ELedge = e;
    he->ELpm = int8_t(pm);
    he->PQnext = nullptr;
    he->vertex = nullptr;
    he->ystar = 0;
    he->ELrefcnt = 0;
    return he;
}

// Links newHe directly right of lb, so lb must not be the right sentinel.
void VoronoiDiagramGenerator::ELinsert(Halfedge* lb, Halfedge* newHe) {
    newHe->ELleft = lb;
    newHe->ELright = lb->ELright;
    lb->ELright->ELleft = newHe;
    lb->ELright = newHe;
}

// The half-edge keeps its own ELleft and ELright, which the circle event reads before deleting it.
// Marking it with s_deleted lets hash lookups spot it as stale.
void VoronoiDiagramGenerator::ELdelete(Halfedge* he) {
    he->ELleft->ELright = he->ELright;
    he->ELright->ELleft = he->ELleft;
    he->ELedge = &s_deleted;
    // Left in no hash slot, nothing reaches it any more.
    if (he->ELrefcnt == 0) m_hfl.free(he);
}

VoronoiDiagramGenerator::Halfedge* VoronoiDiagramGenerator::ELgethash(int b) {
    // Out-of-range slots read as empty, so the widening search in ELleftbnd can step past either
    // end.
    if (b < 0 || b >= int(m_ELhash.size())) return nullptr;
    Halfedge* he = m_ELhash[size_t(b)];
    if (!he || he->ELedge != &s_deleted) return he;
    // The slot still points at a deleted half-edge: clear it, release it once nothing holds it.
    m_ELhash[size_t(b)] = nullptr;
    if (--he->ELrefcnt == 0) m_hfl.free(he);
    return nullptr;
}

// Finds the half-edge directly left of p. The hash slot comes from p.x scaled over the site x
// range: with 20 slots, x from 0 with width 100, and p.x = 37, that is slot 7. From the nearest
// live entry it walks right or left using right_of.
VoronoiDiagramGenerator::Halfedge* VoronoiDiagramGenerator::ELleftbnd(const PointVDG& p) {
    const int hashsize = int(m_ELhash.size());
    const int bucket = slot((p.x - m_xmin) / m_deltax * float(hashsize), hashsize);
    Halfedge* he = ELgethash(bucket);
    // The sentinels in the first and last slot end this search.
    for (int i = 1; !he; ++i) {
        if ((he = ELgethash(bucket - i))) break;
        he = ELgethash(bucket + i);
    }
    if (he == m_ELleftend || (he != m_ELrightend && right_of(he, p))) {
        do {
            he = he->ELright;
        } while (he != m_ELrightend && right_of(he, p));
        he = he->ELleft;
    } else {
        do {
            he = he->ELleft;
        } while (he != m_ELleftend && !right_of(he, p));
    }
    // Slots 0 and last are never overwritten, so the sentinels stay there. The previous holder of
    // the slot gives up one count and the result gains one.
    if (bucket > 0 && bucket < hashsize - 1) {
        if (m_ELhash[size_t(bucket)]) --m_ELhash[size_t(bucket)]->ELrefcnt;
        m_ELhash[size_t(bucket)] = he;
        ++he->ELrefcnt;
    }
    return he;
}

// Buckets by ystar over the site y range: 40 buckets, y from 0 with height 50, and ystar 60 clamps
// to bucket 39. Lowering m_PQmin keeps PQ_min from skipping the new entry.
int VoronoiDiagramGenerator::PQbucket(const Halfedge* he) {
    const int size = int(m_PQhash.size());
    const int bucket = slot((he->ystar - m_ymin) / m_deltay * float(size), size);
    if (bucket < m_PQmin) m_PQmin = bucket;
    return bucket;
}

// The key is the vertex y plus its distance to a site, the top of the circle through them. Each
// bucket starts with a dummy head and stays sorted by (ystar, x). The queue takes one reference on
// v.
void VoronoiDiagramGenerator::PQinsert(Halfedge* he, Site* v, float offset) {
    he->vertex = v;
    ref(v);
    he->ystar = v->coord.y + offset;
    Halfedge* last = &m_PQhash[size_t(PQbucket(he))];
    Halfedge* next;
    while ((next = last->PQnext) &&
           (he->ystar > next->ystar || (he->ystar == next->ystar && v->coord.x > next->vertex->coord.x)))
        last = next;
    he->PQnext = last->PQnext;
    last->PQnext = he;
    ++m_PQcount;
}

// Does nothing for an unqueued half-edge. ystar is unchanged since insertion, so the same bucket
// is found. The half-edge must be in that bucket's list.
void VoronoiDiagramGenerator::PQdelete(Halfedge* he) {
    if (!he->vertex) return;
    Halfedge* last = &m_PQhash[size_t(PQbucket(he))];
    while (last->PQnext != he)
        last = last->PQnext;
    last->PQnext = he->PQnext;
    --m_PQcount;
    deref(he->vertex);
    he->vertex = nullptr;
}

// Needs m_PQcount > 0. It moves m_PQmin up past empty buckets and leaves it on the earliest event.
PointVDG VoronoiDiagramGenerator::PQ_min() {
    while (!m_PQhash[size_t(m_PQmin)].PQnext)
        ++m_PQmin;
    const Halfedge* first = m_PQhash[size_t(m_PQmin)].PQnext;
    return {first->vertex->coord.x, first->ystar};
}

// Must follow PQ_min. The half-edge keeps its vertex and the queue's reference, which the caller
// takes over.
VoronoiDiagramGenerator::Halfedge* VoronoiDiagramGenerator::PQextractmin() {
    Halfedge* curr = m_PQhash[size_t(m_PQmin)].PQnext;
    m_PQhash[size_t(m_PQmin)].PQnext = curr->PQnext;
    --m_PQcount;
    return curr;
}

// The first site becomes the bottom site with no bisector. Each pass handles the next site if it
// comes before the earliest circle event in (y, x) order; otherwise it handles that event. The
// loop stops when neither remains.
bool VoronoiDiagramGenerator::voronoi() {
    m_PQcount = 0;
    m_PQmin = 0;
    m_PQhash.assign(size_t(4 * m_sqrtNsites), Halfedge{});

    m_bottomsite = nextone();
    out_site(m_bottomsite);

    m_ELhash.assign(size_t(2 * m_sqrtNsites), nullptr);
    m_ELleftend = HEcreate(nullptr, 0);
    m_ELrightend = HEcreate(nullptr, 0);
    m_ELleftend->ELright = m_ELrightend;
    m_ELrightend->ELleft = m_ELleftend;
    m_ELhash.front() = m_ELleftend;
    m_ELhash.back() = m_ELrightend;

    const PointVDG* newsite = nextone();
    PointVDG newintstar{0, 0};
    for (;;) {
        if (m_PQcount > 0) newintstar = PQ_min();

        if (newsite && (m_PQcount == 0 || newsite->y < newintstar.y ||
                        (newsite->y == newintstar.y && newsite->x < newintstar.x))) {
            // The new site splits the region left of it: its bisector with that region's site
            // becomes a left and a right half-edge inserted after lbnd. lbnd's old event is
            // replaced if it now meets the left half, and the right half may meet rbnd.
            out_site(newsite);
            Halfedge* lbnd = ELleftbnd(*newsite);
            Halfedge* rbnd = lbnd->ELright;
            const PointVDG* bot = rightreg(lbnd);
            Edge* e = bisect(bot, newsite);
            Halfedge* bisector = HEcreate(e, le);
            ELinsert(lbnd, bisector);
            if (Site* p = intersect(lbnd, bisector)) {
                PQdelete(lbnd);
                PQinsert(lbnd, p, dist(p->coord, *newsite));
            }
            lbnd = bisector;
            bisector = HEcreate(e, re);
            ELinsert(lbnd, bisector);
            if (Site* p = intersect(bisector, rbnd)) PQinsert(bisector, p, dist(p->coord, *newsite));
            newsite = nextone();
        } else if (m_PQcount > 0) {
            // lbnd and rbnd meet at their vertex, and the middle region, rightreg(lbnd),
            // disappears. Both edges end there and both half-edges leave the list, with rbnd also
            // leaving the queue. A new bisector of the outer sites bot and top starts at the
            // vertex.
            Halfedge* lbnd = PQextractmin();
            Halfedge* llbnd = lbnd->ELleft;
            Halfedge* rbnd = lbnd->ELright;
            Halfedge* rrbnd = rbnd->ELright;
            const PointVDG* bot = leftreg(lbnd);
            const PointVDG* top = rightreg(rbnd);
            out_triple(bot, top, rightreg(lbnd));
            Site* v = lbnd->vertex;
            makevertex(v);
            endpoint(lbnd->ELedge, lbnd->ELpm, v);
            endpoint(rbnd->ELedge, rbnd->ELpm, v);
            ELdelete(lbnd);
            PQdelete(rbnd);
            ELdelete(rbnd);
            int pm = le;
            // Keeps the lower site as reg[0]. The new half-edge then faces right, and the vertex
            // becomes the end opposite its side.
            if (bot->y > top->y) {
                std::swap(bot, top);
                pm = re;
            }
            Edge* e = bisect(bot, top);
            Halfedge* bisector = HEcreate(e, pm);
            ELinsert(llbnd, bisector);
            endpoint(e, re - pm, v);
            // Releases the reference PQinsert took, which PQextractmin left in place.
            deref(v);
            if (Site* p = intersect(llbnd, bisector)) {
                PQdelete(llbnd);
                PQinsert(llbnd, p, dist(p->coord, *bot));
            }
            if (Site* p = intersect(bisector, rrbnd)) PQinsert(bisector, p, dist(p->coord, *bot));
        } else {
            break;
        }
    }

    // An edge with no end yet has both its half-edges here: clip it once.
    for (Halfedge* lbnd = m_ELleftend->ELright; lbnd != m_ELrightend; lbnd = lbnd->ELright) {
        Edge* e = lbnd->ELedge;
        if (e->clipped) continue;
        e->clipped = true;
        clip_line(e);
    }
    return true;
}

void VoronoiDiagramGenerator::clip_line(Edge* e) {
    // Bisectors of sites closer than the minimum distance are not output.
    if (m_minDistanceBetweenSites > dist(*e->reg[0], *e->reg[1])) return;

    const float pxmin = m_borderMinX, pxmax = m_borderMaxX;
    const float pymin = m_borderMinY, pymax = m_borderMaxY;
    const Site* s1;
    const Site* s2;
    // s1 is the end clamped against the low bound and s2 the end clamped against the high bound.
    // Which stored end fills each role depends on the slope.
    if (e->a == 1.0f && e->b >= 0.0f) {
        s1 = e->ep[1];
        s2 = e->ep[0];
    } else {
        s1 = e->ep[0];
        s2 = e->ep[1];
    }

    // An end stays on its sweep vertex unless it is moved to the border.
    bool moved1 = false, moved2 = false;
    float x1, y1, x2, y2;
    // Near-vertical edges (a = 1) are walked in y with x = c - b y, and the others in x with y = c
    // - a x. A missing end starts on the border. For a 0..100 box and x + 0.5 y = 60 with no ends,
    // the result runs from (60, 0) to (10, 100).
    if (e->a == 1.0f) {
        y1 = pymin;
        if (s1 && s1->coord.y > pymin)
            y1 = s1->coord.y;
        else
            moved1 = true;
        if (y1 > pymax) {
            y1 = pymax;
            moved1 = true;
        }
        x1 = e->c - e->b * y1;
        y2 = pymax;
        if (s2 && s2->coord.y < pymax)
            y2 = s2->coord.y;
        else
            moved2 = true;
        if (y2 < pymin) {
            y2 = pymin;
            moved2 = true;
        }
        x2 = e->c - e->b * y2;
        // Both ends beyond the same side means the edge misses the box.
        if ((x1 > pxmax && x2 > pxmax) || (x1 < pxmin && x2 < pxmin)) return;
        if (x1 > pxmax) {
            x1 = pxmax;
            y1 = (e->c - x1) / e->b;
            moved1 = true;
        }
        if (x1 < pxmin) {
            x1 = pxmin;
            y1 = (e->c - x1) / e->b;
            moved1 = true;
        }
        if (x2 > pxmax) {
            x2 = pxmax;
            y2 = (e->c - x2) / e->b;
            moved2 = true;
        }
        if (x2 < pxmin) {
            x2 = pxmin;
            y2 = (e->c - x2) / e->b;
            moved2 = true;
        }
    } else {
        x1 = pxmin;
        if (s1 && s1->coord.x > pxmin)
            x1 = s1->coord.x;
        else
            moved1 = true;
        if (x1 > pxmax) {
            x1 = pxmax;
            moved1 = true;
        }
        y1 = e->c - e->a * x1;
        x2 = pxmax;
        if (s2 && s2->coord.x < pxmax)
            x2 = s2->coord.x;
        else
            moved2 = true;
        if (x2 < pxmin) {
            x2 = pxmin;
            moved2 = true;
        }
        y2 = e->c - e->a * x2;
        if ((y1 > pymax && y2 > pymax) || (y1 < pymin && y2 < pymin)) return;
        if (y1 > pymax) {
            y1 = pymax;
            x1 = (e->c - y1) / e->a;
            moved1 = true;
        }
        if (y1 < pymin) {
            y1 = pymin;
            x1 = (e->c - y1) / e->a;
            moved1 = true;
        }
        if (y2 > pymax) {
            y2 = pymax;
            x2 = (e->c - y2) / e->a;
            moved2 = true;
        }
        if (y2 < pymin) {
            y2 = pymin;
            x2 = (e->c - y2) / e->a;
            moved2 = true;
        }
    }

    // An edge lying on the border of the box separates nothing inside it.
    if (x1 == x2 && (x1 == pxmin || x1 == pxmax)) return;
    if (y1 == y2 && (y1 == pymin || y1 == pymax)) return;

    if (m_generateVoronoi) line(x1, y1, x2, y2);

    // An end still on its sweep vertex reuses that vertex's number. A moved end gets a fresh one,
    // so border points are never shared between edges.
    if (m_vectorInfo) {
        const int v1 = moved1 ? newVertexNumber(x1, y1) : s1->sitenbr;
        const int v2 = moved2 ? newVertexNumber(x2, y2) : s2->sitenbr;
        linkVertices(v1, v2);
    }
}

// With a sink set, edges are passed to it and not stored.
void VoronoiDiagramGenerator::line(float x1, float y1, float x2, float y2) {
    if (m_edgeSink)
        m_edgeSink({x1, y1, x2, y2});
    else
        m_voronoiEdges.push_back({x1, y1, x2, y2});
}

// Numbers continue after the sweep vertices and stay equal to indices in m_vertexCoords.
int VoronoiDiagramGenerator::newVertexNumber(float x, float y) {
    m_vertexCoords.push_back({x, y});
    return m_nvertices++;
}

// Missing entries are filled as empty (links -1, count 0). Each vertex keeps at most three
// neighbours, and a fourth is not recorded.
void VoronoiDiagramGenerator::linkVertices(int v1, int v2) {
    const size_t needed = size_t(std::max(v1, v2)) + 1;
    if (m_vertexLinks.size() < needed) m_vertexLinks.resize(needed, VertexLink{{-1, -1, -1}, 0});
    auto link = [](VertexLink& from, int to) {
        if (from.count < 3) from.links[from.count++] = to;
    };
    link(m_vertexLinks[size_t(v1)], v2);
    link(m_vertexLinks[size_t(v2)], v1);
}

// Chains of two-way vertices between ends and branch points become single pairs.
void VoronoiDiagramGenerator::buildVertexPairs() {
    // Covers every numbered vertex, including ones with no links. count keeps the number of links
    // added, even after cuts.
    m_vertexLinks.resize(m_vertexCoords.size(), VertexLink{{-1, -1, -1}, 0});
    auto cut = [this](int a, int b) {
        for (int& l : m_vertexLinks[size_t(a)].links)
            if (l == b) {
                l = -1;
                break;
            }
        for (int& l : m_vertexLinks[size_t(b)].links)
            if (l == a) {
                l = -1;
                break;
            }
    };
    // Starts only at ends (one link) and branch points (three links). It follows each link through
    // two-link vertices, cutting as it goes so no chain is walked twice. For A(1)-B(2)-C(2)-D(3),
    // A pairs with D, and D later finds its link to C cut.
    for (size_t v = 0; v < m_vertexLinks.size(); ++v) {
        const int count = m_vertexLinks[v].count;
        if (count != 1 && count != 3) continue;
        VertexPair pair{m_vertexCoords[v], {}, 0};
        for (int k = 0; k < 3; ++k) {
            const int first = m_vertexLinks[v].links[k];
            if (first < 0) continue;
            cut(int(v), first);
            int cur = first;
            while (m_vertexLinks[size_t(cur)].count == 2) {
                int next = -1;
                for (int l : m_vertexLinks[size_t(cur)].links)
                    if (l >= 0) {
                        next = l;
                        break;
                    }
                if (next < 0) break;
                cut(cur, next);
                cur = next;
            }
            pair.partners[pair.count++] = m_vertexCoords[size_t(cur)];
        }
        if (pair.count > 0) m_vertexPairs.push_back(pair);
    }
    m_pairCursor = 0;
}

// Reads partners from the last one backwards: the partner goes to (x1, y1) and the pair's own
// vertex to (x2, y2). Each read uses up the partner, and false comes once every pair is spent.
bool VoronoiDiagramGenerator::getNextVertexPair(float& x1, float& y1, float& x2, float& y2) {
    while (m_pairCursor < m_vertexPairs.size()) {
        VertexPair& pair = m_vertexPairs[m_pairCursor];
        if (pair.count > 0) {
            --pair.count;
            x1 = pair.partners[pair.count].x;
            y1 = pair.partners[pair.count].y;
            x2 = pair.own.x;
            y2 = pair.own.y;
            return true;
        }
        ++m_pairCursor;
    }
    return false;
}
