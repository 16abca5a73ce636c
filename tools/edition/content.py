"""The invented species of the sample edition: quills, small fern-like plants of wet
ledges, marshes and ridges. Everything here is made up for the guide's sample content.
"""

GROUPS = [
    (1, "Tufted Quills"),
    (2, "Creeping Quills"),
    (3, "Ribbon Quills"),
    (4, "Whorled and Feathered Quills of the Wet Ledges"),
    (5, "Lantern Quills"),
    (9, "Hermit Quills"),
]

VARIANT_LABELS = [
    (1, "Spring"),
    (2, "Summer"),
    (3, "Fertile"),
    (4, "Winter"),
    (5, "Young"),
]

# (taxon id, common name, scientific name, group id)
SPECIES = [
    (42, "Common Tufted Quill", "Pennafilix vulgaris", 1),
    (1101, "Hollis's Quill", "Pennafilix hollisii", 1),
    (1102, "Marrow\u2019s Quill", "Pennafilix marrowii", 1),
    (1103, "Silver-backed Quill", "Pennafilix argentea", 1),
    (1104, "Lesser Tufted Quill", "Pennafilix minor", 1),
    (1105, "Greater Tufted Quill", "Pennafilix major", 1),
    (1106, "Quill de Ros\u00e9e", "Pennafilix roscida", 1),
    (1107, "Dwarf Tuft", "Pennafilix nana", 1),
    (1108, "Ember Quill", "Pennafilix ignea", 1),
    (1109, "Mossbank Quill", "Pennafilix muscicola", 1),
    (1110, "Ridge Tuft", "Pennafilix jugalis", 1),
    (1111, "Copper Tuft", "Pennafilix cuprea", 1),
    (1112, "Hoarfrost Quill", "Pennafilix pruinosa", 1),
    (1113, "Cr\u00eate-Bleue Quill", "Pennafilix caerulea", 1),
    (2201, "Creeping Quill", "Reptifolia communis", 2),
    (2202, "Mat-forming Quill", "Reptifolia tapeta", 2),
    (2203, "Thread Quill", "Reptifolia filum", 2),
    (2204, "Stonecrawler", "Reptifolia saxatilis", 2),
    (2205, "Pale Creeper", "Reptifolia pallida", 2),
    (2206, "Velvet Creeper", "Reptifolia velutina", 2),
    (2207, "Bramble Creeper", "Reptifolia rubicola", 2),
    (2208, "Wandering Creeping Quill", "Reptifolia vaga", 2),
    (2209, "Moss Creeper", "Reptifolia bryophila", 2),
    (2210, "Brook Creeper", "Reptifolia rivalis", 2),
    (2211, "Shadow Creeper", "Reptifolia umbrosa", 2),
    (2212, "Ashen Creeper", "Reptifolia cinerea", 2),
    (2213, "Saltspray Creeper", "Reptifolia salina", 2),
    (2214, "Lichen Creeper", "Reptifolia lichenoides", 2),
    (3301, "Ribbon Quill", "Taeniopteris longa", 3),
    (3302, "Broad Ribbon", "Taeniopteris lata", 3),
    (3303, "Twisted Ribbon", "Taeniopteris torta", 3),
    (3304, "Gilded Ribbon", "Taeniopteris aurata", 3),
    (3305, "Seep Ribbon", "Taeniopteris fontana", 3),
    (3306, "O'Dell's Ribbon", "Taeniopteris odellii", 3),
    (3307, "Narrow Ribbon", "Taeniopteris angusta", 3),
    (3308, "Ribbon-of-Dawn", "Taeniopteris aurora", 3),
    (3309, "Tidal Ribbon", "Taeniopteris aestuaria", 3),
    (3310, "Lesser Ribbon", "Taeniopteris parvula", 3),
    (250401, "Whorled Quill", "Verticilla ledgeana", 4),
    (250402, "Feather Quill", "Verticilla plumosa", 4),
    (250403, "Ledge Whorl", "Verticilla crepidata", 4),
    (250404, "Drip Whorl", "Verticilla stillans", 4),
    (250405, "Spray Feather", "Verticilla aspersa", 4),
    (250406, "Crowned Whorl", "Verticilla coronata", 4),
    (250407, "Mist Feather", "Verticilla nebulosa", 4),
    (250408, "Ladder Whorl", "Verticilla scalaris", 4),
    (250409, "Fringed Feather", "Verticilla fimbriata", 4),
    (250410, "Grotto Whorl", "Verticilla cavernicola", 4),
    (250411, "Cascade Feather", "Verticilla cataracta", 4),
    (250412, "\u00c9clat Whorl", "Verticilla fulgens", 4),
    (5501, "Lantern Quill", "Lucernaria vera", 5),
    (5502, "Glow Lantern", "Lucernaria lucens", 5),
    (5503, "Dusk Lantern", "Lucernaria vespertina", 5),
    (5504, "Paper Lantern Quill", "Lucernaria papyracea", 5),
    (5505, "Amber Lantern", "Lucernaria succinea", 5),
    (5506, "Hooded Lantern", "Lucernaria cucullata", 5),
    (5507, "Bell Lantern", "Lucernaria campanulata", 5),
    (5508, "Frosted Lantern", "Lucernaria glacialis", 5),
    (5509, "Twin Lantern", "Lucernaria gemina", 5),
    (5510, "Marsh Lantern", "Lucernaria palustris", 5),
    (5511, "Saltmarsh Lantern", "Lucernaria maritima", 5),
    (1234567, "Hermit Quill", "Eremopteris solitaria", 9),
]

# Records without an order field, and without codes (no key, or an empty list).
NO_ORDER = {1107, 2209, 3308, 5509}
NO_CODES_KEY = {1107, 2214}
EMPTY_CODES = {3310, 250409}

# Variants: (month start, month end, pattern percentages); None leaves a key out.
SPECIAL_VARIANTS = {
    1112: [{"month_start": 11, "month_end": 2, "pattern1": 60, "pattern3": 30}],  # across the new year
    1108: [{"month_start": 0, "month_end": 0, "pattern2": 80}],                   # all year
    1109: [{"month_end": 9, "pattern4": 45}],                                     # no start month
    1107: [{"month_start": 5, "month_end": 8}],                                   # no pattern values
    1110: [{"month_start": 4, "month_end": 10, "pattern1": 0, "pattern2": 0, "pattern3": 0,
            "pattern4": 0, "pattern5": 0}],
    1111: [{"month_start": 6, "month_end": 9, "pattern1": 10, "pattern5": 30}],
    1113: [{"month_start": 5, "month_end": 7, "pattern2": 125, "pattern3": 30}],  # over 100
    42: [{"month_start": 4, "month_end": 6, "pattern1": 70, "pattern2": 20},
         {"month_start": 7, "month_end": 10, "pattern1": 30, "pattern3": 50}],
}
NO_VARIANTS_KEY = {2214, 3310}
EMPTY_VARIANTS = {5511, 1234567}

# Species without a description of their own (they show the default page).
NO_TEXT = {1107, 2209, 2214, 3307, 250408, 5509, 5510}

# Media.
NO_RANGE_MAP = {2214}
SOUND_SPECIES = [42, 1101, 1104, 1112, 2203, 3306, 250401, 250407, 5501, 5504, 1234567]
PHOTO_SPECIES = [42, 1101, 1103, 1106, 1112, 2201, 2206, 3301, 3304, 250402, 250406, 5501, 5505, 1234567]
# The illustration index of this species names a file that is not shipped (fetched on demand).
MISSING_ILLUSTRATION = (1105, 2)

REGIONS = [
    # (name, latitude, longitude, description or None, abundance file or None)
    ("North Ridge", 44.92, -72.41,
     "High granite ridges with cold seeps and wind-cut ledges.", "North-Ridge-2024.json"),
    ("Saltmarsh Coast", 43.68, -70.31,
     "A long strip of tidal marsh, brackish pools and shingle bars along the eastern shore, where "
     "the salt spray keeps most quills away and only a few hardy creepers and lanterns hold on "
     "between the cordgrass tussocks; the best months for a visit are the late summer weeks, when "
     "the fertile fronds of the marsh lanterns light up the banks of the tidal creeks at dusk.",
     "Saltmarsh-Coast.json"),
    ("\u00cele des Foug\u00e8res (Sud)", 45.21, -73.12,
     "The southern half of the island: shaded ravines and dripping cliffs.",
     "Ile-des-Fougeres-Sud-2019.json"),
    ("Hollow Creek Basin", 44.05, -72.98, "A sheltered basin that has not been surveyed yet.", None),
    ("Granite Steps", 44.41, -71.83, None, "Granite-Steps-2022.json"),
]

STATES = ["VT", "NH", "NY", "ME", "QC", "Vermont", "New Hampshire"]

GLOSSARY = {
    "frond": "The whole leaf of a quill: the <i>stipe</i> and the <i>lamina</i> together.",
    "fertile frond": "A frond that carries <i>sori</i>; often narrower than a sterile frond.",
    "sterile frond": "A frond without sori, usually broader than the fertile frond.",
    "stipe": "The stalk of a frond below the lowest pinna.",
    "rachis": "The midrib of a frond above the stipe, carrying the pinnae.",
    "pinna": "One of the first divisions of a frond, set along the rachis.",
    "pinnae": "Plural of pinna.",
    "pinnule": "A division of a pinna.",
    "lamina": "The leafy blade of a frond.",
    "sorus": "A cluster of spore cases on the underside of a pinna.",
    "sori": "Plural of sorus.",
    "indusium": "A thin flap that covers a young sorus.",
    "spore": "The dust-fine seed of a quill, shed from the sori.",
    "rhizome": "The creeping stem from which the fronds rise.",
    "crozier": "A young frond still rolled up like a shepherd's crook.",
    "whorl": "A ring of fronds rising from one point of the rhizome.",
    "tuft": "A dense clump of fronds from a short rhizome.",
    "margin": "The edge of the lamina or of a pinna.",
    "vein": "A fine channel in the lamina; free veins fork but do not join.",
    "scale": "A small papery flake on the stipe or rhizome.",
    "apex": "The tip of a frond or pinna.",
    "glaucous": "Covered in a pale, waxy bloom that rubs off.",
    "Boreal Zone": "The cold belt of ridges above the tree line, where most tufted quills grow.",
    "Ledge Belt": "The band of wet ledges below the Boreal Zone, home of the whorled quills.",
    "seep": "A place where ground water oozes out over rock.",
}

DEFAULT_TEXT = ("<p>No description of this species has been written yet. The illustrations, the range "
                "map and the sounds of the species account may still help you to tell it apart.</p>")

HABITATS = ["wet ledges", "mossy boulders", "shaded ravines", "seeps on granite", "tidal creeks",
            "peat hummocks", "stream banks", "cliff bases"]
SHAPES = ["narrow", "broad", "arching", "upright", "drooping", "stiff", "feathery", "leathery"]


def codes_for(name):
    words = [w for w in "".join(c if c.isalpha() or c == " " else " " for c in name).split() if w]
    letters = "".join(w[:2] for w in words) if len(words) > 1 else words[0][:4]
    folded = "".join(c for c in letters.upper() if "A" <= c <= "Z")
    return (folded + "QUIL")[:4]


def variants_for(tid, index):
    if tid in SPECIAL_VARIANTS:
        return SPECIAL_VARIANTS[tid]
    start = 3 + index % 6
    end = min(12, start + 2 + index % 4)
    v = {"month_start": start, "month_end": end, "pattern%d" % (1 + index % 5): 40 + (index * 7) % 60}
    if index % 3 == 0:
        v["pattern%d" % (1 + (index + 2) % 5)] = 10 + (index * 11) % 50
    out = [v]
    if index % 4 == 1:
        out.append({"month_start": end, "month_end": min(12, end + 2), "pattern5": 20 + index % 30})
    return out


def species_records():
    records = []
    orders = {}
    for index, (tid, com, sci, gid) in enumerate(SPECIES):
        orders[gid] = orders.get(gid, 0) + 1
        rec = {"taxon_id": tid, "common_name": com, "scientific_name": sci}
        if tid not in NO_CODES_KEY:
            rec["codes"] = [] if tid in EMPTY_CODES else [codes_for(com)]
        rec["group_id"] = gid
        if tid not in NO_ORDER:
            rec["order"] = orders[gid]
        rec["thumbnails"] = [{"thumbnail": "https://content.quillfern.example/thumbnails/%06d/%d-1.jpg"
                              % (tid, tid)}]
        if tid not in NO_VARIANTS_KEY:
            rec["variants"] = [] if tid in EMPTY_VARIANTS else variants_for(tid, index)
        if index % 5 != 2:
            rec["states"] = [STATES[(index + k) % len(STATES)] for k in range(1 + index % 3)]
        records.append(rec)
    return records


def species_list():
    return {
        "version": 3,
        "quills": species_records(),
        "groups": [{"id": gid, "name": name} for gid, name in GROUPS],
        "variant_labels": [{"id": vid, "short": short} for vid, short in VARIANT_LABELS],
    }


def description(index, tid, com, sci, gid):
    habitat = HABITATS[index % len(HABITATS)]
    shape = SHAPES[(index * 3) % len(SHAPES)]
    low, high = 4 + index % 9, 12 + index % 17
    parts = [
        '<p><span class="comname">%s</span> (<span class="sciname">%s</span>) grows on %s. '
        "Its fronds are %s, %d\u2013%d&le; long, rising in a tuft from a short rhizome.</p>"
        % (com, sci, habitat, shape, low, high),
        "<p>The rachis is %s and each pinna carries two rows of sori near the margin; "
        "an indusium covers each sorus until the spores ripen.</p>"
        % ("glaucous" if index % 2 else "dark and scaly"),
    ]
    if gid == 4:
        parts.append("<p>A plant of the Ledge Belt: the fronds spread in a whorl around the seep.</p>")
    if gid == 1:
        parts.append("<p>Common in the Boreal Zone; the boreal zone form has a fertile frond "
                     "shorter than the sterile frond.</p>")
    if index % 4 == 0:
        parts.append("<p>In spring every crozier unrolls within a week \u2013 look for the pale "
                     "scale at the base of the stipe, 2&le; across.</p>")
    return "".join(parts)


def texts():
    taxa = []
    for index, (tid, com, sci, gid) in enumerate(SPECIES):
        if tid in NO_TEXT:
            continue
        taxa.append({"taxon_id": tid, "text": [description(index, tid, com, sci, gid)],
                     "blurb": ["%s of %s." % (com, HABITATS[index % len(HABITATS)])]})
    return {"taxa": taxa, "default": DEFAULT_TEXT}


def locations():
    out = [{"name": "Regions of the guide", "latitude": 44.30, "longitude": -72.60}]
    for name, lat, lng, desc, _ in REGIONS:
        rec = {"name": name, "latitude": lat, "longitude": lng}
        if desc is not None:
            rec["description"] = desc
        out.append(rec)
    return out


def year_abundance(variants, strength, shift):
    """48 quarter-month values from 0 to 10 that follow the variants' seasons."""
    values = [0] * 48
    for v in variants or [{"month_start": 4, "month_end": 9}]:
        start = v.get("month_start")
        end = v.get("month_end", 12)
        for q in range(48):
            month = q // 4 + 1
            if not start:
                inside = True
            elif start > end:
                inside = month >= start or month <= end
            else:
                inside = start <= month <= end
            if inside:
                values[q] = max(values[q], min(10, strength + ((q + shift) % 7) // 2))
    return values


def abundance_files():
    """File name -> list of abundance records."""
    files = {}
    records = {r["taxon_id"]: r for r in species_records()}
    for rindex, (name, _, _, _, file_name) in enumerate(REGIONS):
        if not file_name:
            continue
        rows = []
        for index, (tid, _, _, gid) in enumerate(SPECIES):
            variants = records[tid].get("variants")
            if name == "Saltmarsh Coast":
                # Salt keeps most quills away: more than fifty listed species never show.
                strength = 6 if tid in (2213, 5510, 5511, 3309, 2205, 5502, 1108, 42) else 0
            elif (index + rindex) % 6 == 0:
                continue  # not in this region
            else:
                strength = 1 + (index * (rindex + 3)) % 8
            values = year_abundance(variants, strength, index + rindex) if strength else [0] * 48
            rows.append({"taxon_id": tid, "year_abundance": values})
        files[file_name] = rows
    return files


def sound_entries(tid, sindex):
    """The index entries and the tunes of one species' recordings."""
    base = 600 + (sindex * 173) % 900
    entries = [
        ("Song; subssp: alpha" if sindex % 3 == 0 else "Song",
         [(0.18, [base]), (0.06, []), (0.18, [base * 1.25]), (0.06, []), (0.36, [base * 1.5, base * 3])]),
        ("Rustle in wind", [(0.12, [base * 0.5, base * 2.1, base * 3.3]), (0.08, []),
                            (0.12, [base * 0.6, base * 2.4]), (0.08, []), (0.2, [base * 0.55, base * 2.9])]),
    ]
    if tid == 42:
        entries.append(("Dawn chorus of fronds rubbing together in a stiff westerly breeze above the "
                        "Boreal Zone; subssp: vulgaris", [(0.3, [base]), (0.3, [base * 1.12]),
                                                           (0.3, [base * 1.26]), (0.5, [base * 1.5])]))
    if tid == 1234567:
        entries = entries[:1]
    return entries


RECORDISTS = ["A. Penhallow", "M. Quist", "R. Oyelaran", "J. Vantongeren", "S. Mbeki-Lund"]
