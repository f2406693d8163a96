/*
 * Holds the word lists and sentence patterns from which the reference texts are put together, and
 * hands them out as read-only views. Titles and sentences are patterns with slots in braces; a
 * slot such as {protein} names a pool, and PoolWords turns that name into its list of words, which
 * a caller then picks from to fill the slot. Lists that no slot reaches by name, such as surnames,
 * journals and keywords, have an accessor function each. Everything is constexpr data of the
 * program itself, so there is no set-up, no call order and no state, and a view stays valid as
 * long as the program runs. Entry order counts: a caller that picks by index gets other words, and
 * so other references for the same seed, once an entry is added, removed or moved.
 */
#include "genrefs/vocabulary.h"

#include <string_view>

namespace velmorandet::genrefs {
namespace {

using W = std::string_view;

// Full Latin names with the genus capital, so they can also open a sentence ("{organism} contains
// at least ..."). "Synechococcus sp." brings its own full stop, so a full stop inside a finished
// sentence does not by itself mark the sentence's end.
constexpr W kOrganisms[] = {
    "Escherichia coli", "Bacillus subtilis", "Salmonella typhimurium", "Streptomyces coelicolor",
    "Pseudomonas aeruginosa", "Staphylococcus aureus", "Klebsiella pneumoniae",
    "Rhizobium meliloti", "Agrobacterium tumefaciens", "Anabaena variabilis",
    "Synechococcus sp.", "Halobacterium halobium", "Methanococcus vannielii",
    "Thermus thermophilus", "Mycobacterium tuberculosis", "Haemophilus influenzae",
    "Vibrio cholerae", "Caulobacter crescentus", "Clostridium perfringens",
    "Lactococcus lactis", "Saccharomyces cerevisiae", "Schizosaccharomyces pombe",
    "Neurospora crassa", "Aspergillus nidulans", "Candida albicans", "Dictyostelium discoideum",
    "Tetrahymena thermophila", "Plasmodium falciparum", "Trypanosoma brucei",
    "Chlamydomonas reinhardtii", "Arabidopsis thaliana", "Zea mays", "Nicotiana tabacum",
    "Pisum sativum", "Oryza sativa", "Triticum aestivum", "Spinacia oleracea",
    "Caenorhabditis elegans", "Drosophila melanogaster", "Bombyx mori", "Xenopus laevis",
    "Strongylocentrotus purpuratus", "Gallus gallus", "Mus musculus", "Rattus norvegicus",
    "Bos taurus", "Sus scrofa", "Oryctolagus cuniculus", "Homo sapiens", "Danio rerio"};

// Words that stand in front of a noun: "{organism_adj} {protein} gene" gives "bovine insulin
// gene". The test for an entry is grammar, not biology, which is why "mitochondrial" and "viral"
// sit beside "mouse". Genus names used this way keep their capital, as in "Drosophila actin gene".
constexpr W kOrganismAdjectives[] = {
    "human", "mouse", "rat", "bovine", "porcine", "chicken", "rabbit", "hamster", "yeast",
    "maize", "wheat", "pea", "tobacco", "rice", "spinach", "Drosophila", "Xenopus",
    "sea urchin", "nematode", "bacterial", "archaebacterial", "mitochondrial", "chloroplast",
    "plant", "viral", "insect", "avian", "fungal"};

// Names without an article, because the patterns write "the" or "a" themselves or need none. The
// same entry has to read well alone ("Crystal structure of lysozyme") and before another noun
// ("lysozyme genes", "lysozyme sequences"), so a plural or a name with "the" would spoil part of
// the patterns.
constexpr W kProteins[] = {
    "RNA polymerase", "DNA polymerase I", "DNA polymerase III", "DNA gyrase",
    "topoisomerase I", "topoisomerase II", "DNA ligase", "reverse transcriptase",
    "elongation factor Tu", "elongation factor G", "initiation factor 2", "ribosomal protein L7",
    "ribosomal protein S12", "heat shock protein 70", "histone H1", "histone H3", "histone H4",
    "actin", "myosin heavy chain", "alpha-tubulin", "beta-tubulin", "ferredoxin",
    "cytochrome c", "cytochrome b", "cytochrome P-450", "cytochrome c oxidase subunit II",
    "lysozyme", "myoglobin", "hemoglobin", "insulin", "insulin receptor", "protein kinase C",
    "cAMP-dependent protein kinase", "tyrosine kinase", "glutathione S-transferase",
    "alcohol dehydrogenase", "lactate dehydrogenase", "malate dehydrogenase",
    "glyceraldehyde-3-phosphate dehydrogenase", "triosephosphate isomerase",
    "phosphoglycerate kinase", "pyruvate kinase", "citrate synthase", "glutamine synthetase",
    "beta-galactosidase", "beta-lactamase", "chloramphenicol acetyltransferase",
    "ribulose bisphosphate carboxylase", "nitrogenase", "ATP synthase", "adenylate kinase",
    "thymidylate synthase", "dihydrofolate reductase", "superoxide dismutase", "catalase",
    "calmodulin", "troponin C", "collagen", "fibronectin", "keratin", "immunoglobulin",
    "interleukin 2", "interferon gamma", "tumor necrosis factor", "epidermal growth factor",
    "nerve growth factor", "transforming growth factor beta", "serum albumin", "transferrin",
    "lactoferrin", "ubiquitin", "thioredoxin", "glutaredoxin", "rhodopsin", "bacteriorhodopsin",
    "acetylcholine receptor", "sodium channel", "potassium channel", "aminoacyl-tRNA synthetase",
    "tryptophan synthase", "aspartate transcarbamoylase", "lac repressor", "trp repressor",
    "lambda repressor", "catabolite activator protein", "sigma factor", "transcription factor IID",
    "TATA-binding protein", "zinc finger protein", "homeodomain protein", "ras protein",
    "elastase", "trypsin", "chymotrypsin", "subtilisin", "thermolysin", "pepsin", "renin",
    "carboxypeptidase A", "ribonuclease A", "staphylococcal nuclease", "restriction endonuclease",
    "DNA methylase", "photolyase", "recombinase", "integrase", "transposase", "helicase",
    "primase", "single-stranded DNA binding protein", "RecA protein", "phosphofructokinase",
    "hexokinase", "aldolase", "enolase", "glycogen phosphorylase", "luciferase",
    "green fluorescent protein", "crystallin", "tropomyosin", "spectrin", "vimentin",
    "signal recognition particle protein", "porin", "outer membrane protein A", "flagellin",
    "pilin", "toxin A", "coat protein", "capsid protein VP1", "envelope glycoprotein",
    "nucleoprotein", "hemagglutinin", "neuraminidase"};

// Each entry is an enzyme followed by its recognition sequence in brackets, so one slot puts both
// into the text: "Sites for EcoRI (GAATTC) were found at positions ...". MboI, Sau3A and DpnI
// share GATC, which makes that motif come up more often than one entry would. The N letters in the
// SfiI site are the usual code for any base and have nothing to do with the {N:...} number slots,
// which are known by their braces.
constexpr W kRestrictionSites[] = {
    "EcoRI (GAATTC)", "BamHI (GGATCC)", "HindIII (AAGCTT)", "PstI (CTGCAG)", "SalI (GTCGAC)",
    "SmaI (CCCGGG)", "KpnI (GGTACC)", "XbaI (TCTAGA)", "XhoI (CTCGAG)", "SacI (GAGCTC)",
    "BglII (AGATCT)", "ClaI (ATCGAT)", "NcoI (CCATGG)", "NdeI (CATATG)", "EcoRV (GATATC)",
    "MboI (GATC)", "Sau3A (GATC)", "HaeIII (GGCC)", "TaqI (TCGA)", "MspI (CCGG)",
    "AluI (AGCT)", "RsaI (GTAC)", "NotI (GCGGCCGC)", "SfiI (GGCCNNNNNGGCC)", "DpnI (GATC)"};

// The bare names for places where a bracketed sequence would not read well, as in "a 2.4 kb EcoRI
// fragment". These are the names of kRestrictionSites in the same order, without DpnI. No code
// ties the two lists together, so an enzyme added to one does not appear in the other.
constexpr W kRestrictionEnzymes[] = {
    "EcoRI", "BamHI", "HindIII", "PstI", "SalI", "SmaI", "KpnI", "XbaI", "XhoI", "SacI",
    "BglII", "ClaI", "NcoI", "NdeI", "EcoRV", "MboI", "Sau3A", "HaeIII", "TaqI", "MspI",
    "AluI", "RsaI", "NotI", "SfiI"};

// Singular and without an article, since the patterns write "a {motif}". Plural counterparts
// belong in kFeatures: "zinc finger motif" is here and "zinc finger motifs" there.
constexpr W kMotifs[] = {
    "TATA box", "CAAT box", "GC box", "Pribnow box", "Shine-Dalgarno sequence",
    "polyadenylation signal", "heat shock element", "cAMP response element", "octamer motif",
    "serum response element", "Chi sequence", "palindromic sequence", "inverted repeat",
    "direct repeat", "stem-loop structure", "rho-independent terminator", "CpG island",
    "Alu repeat", "LTR sequence", "Z-DNA forming sequence", "homeobox", "zinc finger motif",
    "leucine zipper", "helix-turn-helix motif", "nucleotide binding motif", "P-loop",
    "EF-hand", "Walker A motif", "signal peptide", "transmembrane segment"};

// Plural throughout, because the patterns put plural verbs after the slot: "{feature} were
// predicted correctly", "{feature} are conserved in all ...". A singular entry would break the
// agreement in those sentences.
constexpr W kFeatures[] = {
    "alpha-helical regions", "beta-sheet regions", "beta-turns", "transmembrane segments",
    "signal peptides", "promoter sequences", "splice sites", "coding regions", "tRNA genes",
    "repetitive elements", "ribosome binding sites", "DNA-binding domains", "zinc finger motifs",
    "nucleotide binding sites", "ATP-binding sites", "glycosylation sites",
    "phosphorylation sites", "antigenic determinants", "hydrophobic clusters",
    "amphipathic helices", "disulfide bonds", "internal repeats", "RNA secondary structures",
    "pseudoknots", "open reading frames", "codon usage patterns", "CpG islands",
    "intron positions", "conserved regions", "surface loops", "active site residues",
    "protein families", "sequence motifs", "regulatory elements", "origins of replication"};

// Noun phrases that follow "for" or "to", never the subject of a verb, so singular and plural may
// be mixed. An entry brings "the" where English needs it: "A fast method for the prediction of
// splice sites" beside "A fast method for sequence comparison".
constexpr W kTasks[] = {
    "sequence comparison", "database similarity searches", "protein secondary structure prediction",
    "RNA secondary structure prediction", "multiple sequence alignment", "restriction site mapping",
    "the detection of coding regions", "phylogenetic tree construction", "signal peptide prediction",
    "the identification of promoter sequences", "the analysis of codon usage",
    "the prediction of transmembrane helices", "the search for distant homologies",
    "the assembly of DNA sequence fragments", "the prediction of splice sites",
    "the classification of protein sequences", "the detection of internal repeats",
    "the prediction of antigenic sites", "the comparison of three-dimensional structures",
    "the design of oligonucleotide probes", "the analysis of DNA sequencing gels",
    "protein structure modelling", "the alignment of nucleic acid sequences",
    "the prediction of protein folding classes", "the display of sequence similarities",
    "the analysis of hydrophobicity profiles", "the reconstruction of ancestral sequences",
    "the detection of sequence patterns", "the management of sequence data",
    "the estimation of evolutionary distances"};

// Each entry carries its own article, because the patterns write only "using", "by", "with",
// "based on" or "uses" before the slot. "using {method}" thus becomes "using a neural network" or
// "using dynamic programming", and an article in the pattern would be wrong for the second.
constexpr W kMethods[] = {
    "dynamic programming", "a neural network", "information theory", "Fourier analysis",
    "cluster analysis", "Monte Carlo simulation", "maximum likelihood", "maximum parsimony",
    "hydrophobic moment analysis", "discriminant analysis", "a Markov chain model",
    "k-tuple matching", "a hashing technique", "a suffix tree", "a weight matrix",
    "a consensus profile", "statistical mechanics", "energy minimization",
    "molecular dynamics simulation", "a nearest-neighbour method", "a decision tree",
    "a rule-based expert system", "distance geometry", "homology modelling",
    "a genetic algorithm", "simulated annealing", "a lookup table of dipeptides",
    "the minimum free energy method", "pairwise alignment scores", "a substitution matrix"};

// Longer phrases for what a computation rests on. The slot is used in two method sentences, after
// "based on" and after "computed from", and an entry has to read well after both.
constexpr W kBases[] = {
    "the frequencies of amino acids in known structures",
    "a comparison of each sequence with all others", "the local composition of the sequence",
    "the conservation of residues in aligned sequences",
    "the free energies of base-pair stacking", "the statistics of short oligonucleotides",
    "a scoring matrix derived from related proteins", "the periodicity of hydrophobic residues",
    "the positional preferences of nucleotides", "an exhaustive search of all possible alignments",
    "a fast approximation of the optimal alignment", "a set of rules derived from the literature"};

// Used after "is a key enzyme of", so an entry includes "the" if it needs one: "of glycolysis",
// but "of the citric acid cycle".
constexpr W kPathways[] = {
    "glycolysis", "the citric acid cycle", "nitrogen fixation", "photosynthesis",
    "amino acid biosynthesis", "purine biosynthesis", "pyrimidine biosynthesis",
    "fatty acid synthesis", "oxidative phosphorylation", "the pentose phosphate pathway",
    "tryptophan biosynthesis", "histidine biosynthesis", "sugar transport",
    "DNA replication", "DNA repair", "protein secretion", "sporulation", "chemotaxis",
    "signal transduction", "cell division"};

// Singular and plural entries can stand side by side because the slot only follows "in" or "from".
// Where a verb comes next, as in "The expression of {protein} in {tissue} is regulated", it agrees
// with "expression" and not with the tissue.
constexpr W kTissues[] = {
    "liver", "brain", "kidney", "heart muscle", "skeletal muscle", "lung", "spleen",
    "pancreas", "placenta", "testis", "retina", "HeLa cells", "fibroblasts", "lymphocytes",
    "erythrocytes", "leaves", "roots", "seeds", "embryos", "larvae"};

// All entries begin with a consonant sound, which the title "A {language} program for {task} on
// {computer}" relies on: its article is fixed text. A language such as Ada would give "A Ada
// program".
constexpr W kLanguages[] = {"FORTRAN 77", "Pascal", "C", "BASIC", "Prolog", "Lisp", "Modula-2"};

// Follows "on", so entries are plurals without an article or a singular that brings its own, as "a
// transputer network" does.
constexpr W kComputers[] = {
    "personal computers", "microcomputers", "minicomputers", "UNIX workstations",
    "mainframe computers", "parallel computers", "vector supercomputers", "a transputer network"};

// Stands before a plural noun in the patterns ("{molecule} sequences", "{molecule} molecules"), so
// entries are singular and act as modifiers.
constexpr W kMolecules[] = {"protein", "DNA", "RNA", "tRNA", "rRNA", "mRNA", "peptide", "cDNA",
                            "genomic DNA", "nucleic acid"};

// Entries have no article, because "the" is in the pattern, sometimes with a gene name between:
// "in the {gene} {element}" gives "in the lacZ promoter". The 5' and 3' marks use the plain
// apostrophe, which keeps the text within ASCII.
constexpr W kElements[] = {"promoter", "enhancer", "operator", "terminator", "silencer",
                           "origin of replication", "attenuator", "upstream activating sequence",
                           "5' flanking region", "3' untranslated region", "leader region"};

// Singular nouns that follow "the" or an adjective; the verbs after the slot are singular too
// ("The {domain} is highly conserved between ...").
constexpr W kDomains[] = {
    "active site", "N-terminal domain", "C-terminal region", "nucleotide-binding fold",
    "hinge region", "signal sequence", "transmembrane domain", "DNA-binding domain",
    "catalytic domain", "leader peptide", "substrate binding site", "dimer interface",
    "cofactor binding site", "regulatory subunit", "central loop", "zinc binding site"};

// Names without "the", used after "of" and also directly before a noun, as in "region of {virus}
// DNA", which gives "region of bacteriophage T4 DNA".
constexpr W kViruses[] = {
    "bacteriophage lambda", "bacteriophage T4", "bacteriophage T7", "phage P22", "phage M13",
    "simian virus 40", "polyoma virus", "adenovirus type 2", "adenovirus type 5",
    "herpes simplex virus type 1", "Epstein-Barr virus", "vaccinia virus", "hepatitis B virus",
    "influenza A virus", "poliovirus type 1", "Rous sarcoma virus", "Moloney murine leukemia virus",
    "human immunodeficiency virus type 1", "cauliflower mosaic virus", "tobacco mosaic virus",
    "bovine papillomavirus", "yellow fever virus"};

// Entries are singular and need no article, because the slot can be the subject of a sentence:
// "{process} in {organism} depends on ...". They are in lower case, and the pattern has no capital
// to offer when the slot comes first, so a capital there is a matter for the code that fills it.
constexpr W kProcesses[] = {
    "transcription", "translation", "replication", "recombination", "transposition",
    "RNA splicing", "protein folding", "protein secretion", "DNA methylation",
    "gene amplification", "mRNA degradation", "nuclear transport", "membrane insertion",
    "proteolytic processing", "cell differentiation", "gene regulation"};

// Names of measurable qualities, in the singular: "The {property} of each residue was computed
// from {basis}". The entries leave out "the", which the patterns supply where it is wanted.
constexpr W kProperties[] = {
    "hydrophobicity", "flexibility", "surface accessibility", "charge distribution",
    "amino acid composition", "codon usage", "base composition", "thermal stability",
    "helical periodicity", "sequence conservation", "evolutionary rate", "GC content"};

// Stands between "A" or "a" and a noun such as method, algorithm, program or approach, so an entry
// has to make sense with each of them.
constexpr W kAdjectives[] = {"fast", "simple", "new", "sensitive", "general", "rapid",
                             "efficient", "improved", "statistical", "interactive", "flexible",
                             "practical", "unified", "heuristic", "rigorous"};

// The twenty standard amino acids, by full name rather than by a three-letter or one-letter code.
// The name is joined to other text in two ways: "{amino_acid}-rich peptides" gives "proline-rich
// peptides", and "Replacement of {amino_acid} {N:10-400} by {amino_acid}" gives "Replacement of
// serine 120 by alanine".
constexpr W kAminoAcids[] = {"glycine", "alanine", "valine", "leucine", "isoleucine", "proline",
                             "serine", "threonine", "cysteine", "methionine", "aspartate",
                             "glutamate", "asparagine", "glutamine", "lysine", "arginine",
                             "histidine", "phenylalanine", "tyrosine", "tryptophan"};

// Mostly used after "by", so an entry carries its own article if it needs one, as "the polymerase
// chain reaction" does. One sentence has the slot twice, "constructed by {technique} and analysed
// by {technique}", and the pattern has no mark that relates the two picks.
constexpr W kTechniques[] = {
    "Southern blot hybridization", "Northern blot analysis", "primer extension",
    "S1 nuclease mapping", "DNase I footprinting", "gel retardation assays",
    "site-directed mutagenesis", "deletion analysis", "the polymerase chain reaction",
    "in vitro transcription", "immunoprecipitation", "X-ray crystallography",
    "NMR spectroscopy", "circular dichroism", "fluorescence spectroscopy",
    "chemical cross-linking", "pulse-chase labelling", "two-dimensional gel electrophoresis",
    "dideoxy sequencing", "Maxam-Gilbert sequencing"};

// Follows "in" with no article in the pattern, so "the" is part of the entry where it belongs:
// "located in the periplasm", but "located in mitochondria".
constexpr W kOrganelles[] = {"mitochondria", "chloroplasts", "the nucleus", "the cytoplasm",
                             "the periplasm", "the endoplasmic reticulum", "the Golgi apparatus",
                             "the outer membrane", "the inner membrane", "peroxisomes"};

// Causes that follow "by": "is induced by heat shock", "is increased 12-fold by cold shock". No
// article is needed for any of them.
constexpr W kConditions[] = {"heat shock", "nitrogen starvation", "anaerobic growth",
                             "glucose starvation", "oxidative stress", "phosphate limitation",
                             "cold shock", "osmotic stress", "iron limitation", "UV irradiation"};

// Ties the name written in a slot to the list behind it. Neither member owns anything: both look
// at static data, so the struct can be constexpr and costs nothing to copy.
struct NamedPool {
  W name;
  // The span has no fixed length in its type, so lists of different sizes fit the same struct.
  // Each length is taken from its array by the compiler, and adding a word needs no count changed
  // anywhere.
  std::span<const W> words;
};

// The one place where a list gets its slot name. A new list stays out of reach of the patterns
// until it has a row here, and the compiler checks neither the names here nor those in the
// patterns: a misspelt one shows only at run time, as an empty result of PoolWords. Some names
// differ from their arrays: "enzyme" stands for kRestrictionEnzymes and "basis" for kBases. The
// slots {gene}, {plasmid}, {N:...} and {DNA:...} have no row, so they cannot be filled through
// this table.
constexpr NamedPool kPools[] = {
    {"organism", kOrganisms},    {"organism_adj", kOrganismAdjectives},
    {"protein", kProteins},      {"restriction_site", kRestrictionSites},
    {"enzyme", kRestrictionEnzymes}, {"motif", kMotifs},
    {"feature", kFeatures},      {"task", kTasks},
    {"method", kMethods},        {"basis", kBases},
    {"pathway", kPathways},      {"tissue", kTissues},
    {"language", kLanguages},    {"computer", kComputers},
    {"molecule", kMolecules},    {"element", kElements},
    {"domain", kDomains},        {"virus", kViruses},
    {"process", kProcesses},     {"property", kProperties},
    {"adjective", kAdjectives},  {"amino_acid", kAminoAcids},
    {"technique", kTechniques},  {"organelle", kOrganelles},
    {"condition", kConditions}};

// Titles have no final full stop. {N:low-high} stands for a number, and two of them with a full
// stop between make a decimal: 2 and 4 in "{N:1-3}.{N:0-9} A" read "2.4 A", with A for the
// angstrom because its own sign is not ASCII. Some patterns already hold a colon ("The {protein}
// family: ..."), so a tail from kTitleTails added after ": " gives such a title a second one.
// Braces occur only around slots, and no pool word holds one, so filling a slot cannot bring in a
// new slot.
constexpr W kTitleTemplates[] = {
    "Nucleotide sequence of the {gene} gene of {organism}",
    "Cloning and sequence analysis of the {gene} gene from {organism}",
    "Molecular cloning of a cDNA encoding {organism_adj} {protein}",
    "Structure and expression of the {organism_adj} {protein} gene",
    "Crystal structure of {protein} at {N:1-3}.{N:0-9} A resolution",
    "A {adjective} method for {task} using {method}",
    "A {adjective} algorithm for {task} based on {method}",
    "Prediction of {feature} in {protein} from the amino acid sequence",
    "Identification of a {motif} in the {element} of the {gene} gene",
    "The {protein} family: sequence comparison and evolution",
    "Secondary structure prediction of {protein} using {method}",
    "Regulation of {gene} expression in {organism}",
    "Complete nucleotide sequence of the {gene} region of {virus}",
    "Nucleotide sequence of plasmid {plasmid} from {organism}",
    "Evolution of {protein} genes: comparative analysis of {organism_adj} sequences",
    "Computer analysis of {feature} in {molecule} sequences",
    "Site-directed mutagenesis of the {domain} of {protein}",
    "Purification and characterization of {protein} from {organism}",
    "The {protein} binds to a {motif} in the {gene} {element}",
    "Mapping of {protein} binding sites on {organism} DNA",
    "Multiple alignment of {protein} sequences from {N:3-40} species",
    "Database searching for {feature} of {protein} with a profile method",
    "Statistical analysis of {property} in {organism_adj} genes",
    "The role of the {domain} in {process}",
    "Expression of the {gene} gene is induced by {condition}",
    "Amino acid sequence of {protein} from {organism}",
    "Primary structure of the {organism_adj} {protein}",
    "Localization of {protein} in {organelle} of {organism}",
    "Conserved {feature} in {protein} and related proteins",
    "Three-dimensional model of the {domain} of {protein}",
    "On the {property} of {feature} in {organism_adj} proteins",
    "Detection of {feature} in {organism} sequences by {method}",
    "A {language} program for {task} on {computer}",
    "Codon usage in {organism}: analysis of {N:12-900} genes",
    "The {gene} operon of {organism}: organization and regulation",
    "Physical map of the {organism} chromosome around the {gene} locus",
    "Transcriptional control of the {organism_adj} {protein} gene by {protein}",
    "{process} of the {gene} mRNA in {organism}",
    "Sequence similarity between {protein} and {protein}",
    "Analysis of {protein} mutants defective in {process}",
    "A {adjective} approach to {task} with {method}",
    "Restriction map and partial sequence of the {gene} region of {virus} DNA",
    "Conformational analysis of {amino_acid}-rich peptides of {protein}",
    "Characterization of the {element} of the {gene} gene by {technique}"};

// Second parts of titles, after ": ".
constexpr W kTitleTails[] = {
    "evidence for a role in {process}", "implications for {task}",
    "comparison with {organism_adj} sequences", "a {technique} study",
    "identification of {N:2-9} new {feature}", "structural and functional aspects",
    "relation to {protein} of {organism}", "a model for {process}",
    "analysis by {technique}", "homology with the {gene} gene product",
    "a {adjective} approach", "sequence and regulation", "prediction and experiment",
    "application to {protein}", "a test on {N:20-500} sequences"};

// Sentences that can stand first in an abstract, as they refer to nothing said before. Like the
// four lists after it, this one ends each sentence with a full stop and no blank, so the code that
// joins sentences has to add the blank. Some entries have no slot at all and come out the same
// each time.
constexpr W kOpeningSentences[] = {
    "{protein} is a key enzyme of {pathway} in {organism}.",
    "The {gene} gene of {organism} encodes a {protein} of {N:80-1200} amino acids.",
    "Little is known about the {property} of {feature}.",
    "We have developed a {adjective} computer program for {task}.",
    "A {adjective} method for {task} is described.",
    "The {protein} of {organism} has been studied extensively by {technique}.",
    "{process} in {organism} depends on the product of the {gene} gene.",
    "The structure of {protein} has been determined by {technique}.",
    "Many proteins contain {feature} that are important for their function.",
    "We have cloned and sequenced the {gene} gene from {organism}.",
    "This paper describes an algorithm for {task} based on {method}.",
    "The expression of {protein} in {tissue} is regulated at the level of {process}.",
    "Sequences of {N:10-400} {molecule} molecules were collected from the database.",
    "{organism} contains at least {N:2-12} genes coding for {protein}.",
    "The {domain} of {protein} is thought to take part in {process}.",
    "Comparison of sequences is one of the most important tools of molecular biology.",
    "The genome of {virus} has been analysed for {feature}."};

// Worked example for the first entry: with 2, 4, EcoRI and recA it reads "The nucleotide sequence
// of a 2.4 kb EcoRI fragment containing the recA gene was determined." Both digits of that length
// start at 1, so within the bounds neither "0.4 kb" nor "2.0 kb" arises. Number ranges go with the
// fixed words around them, such as "-fold", "kb" or "residues", and have to be changed together
// with them.
constexpr W kMethodSentences[] = {
    "The nucleotide sequence of a {N:1-9}.{N:1-9} kb {enzyme} fragment containing the {gene} gene was determined.",
    "The method is based on {basis}.",
    "Sequences were aligned by {method} and the alignment was refined by hand.",
    "A total of {N:20-5000} sequences from the database were compared with each other.",
    "The transcription start site was mapped by {technique}.",
    "Mutants were constructed by {technique} and analysed by {technique}.",
    "The algorithm uses {method} and runs in time proportional to the length of the sequence.",
    "The program is written in {language} and runs on {computer}.",
    "The protein was purified {N:50-2000}-fold from {tissue} by ion exchange chromatography.",
    "The gene was expressed in Escherichia coli under the control of the lac promoter.",
    "Similarity scores were computed with a window of {N:5-25} residues.",
    "The secondary structure was predicted with {method}.",
    "Hybridization with an oligonucleotide probe identified a clone of {N:2-20} kb.",
    "The {property} of each residue was computed from {basis}.",
    "Restriction sites for {restriction_site} were located with the program.",
    "The reliability of the method was tested on {N:20-300} proteins of known structure."};

// The number ranges keep the sentences sensible. Counts before a plural noun start at 2 or more,
// so "1 introns" cannot come up; percentages end below 100; and the two site positions use 10-900
// and 901-4000, which do not overlap, so the first is the smaller, as in "at positions 350 and
// 1200". The minus sign in "position -{N:10-300}" is fixed text and not part of the number. Slots
// in one sentence are separate, so a rule between two numbers has to be built into their ranges,
// as it is for the positions.
constexpr W kResultSentences[] = {
    "The deduced amino acid sequence shows {N:18-96}% identity with {protein} of {organism}.",
    "The {element} region contains a {motif} at position -{N:10-300}.",
    "A putative ribosome binding site (AGGAGG) is located {N:5-12} bp upstream of the initiation codon.",
    "The protein contains {N:2-9} potential N-glycosylation sites and a {motif}.",
    "An accuracy of {N:55-79}% was obtained for the three states helix, strand and coil.",
    "Sites for {restriction_site} were found at positions {N:10-900} and {N:901-4000}.",
    "The open reading frame encodes a polypeptide of {N:60-900} amino acids with a molecular weight of {N:7-99} kDa.",
    "Comparison with other {protein} sequences revealed a conserved region of {N:12-80} residues.",
    "The {domain} is highly conserved between {organism} and {organism}.",
    "Transcription of the gene is increased {N:2-40}-fold by {condition}.",
    "The mRNA of {N:1-6}.{N:1-9} kb was detected in {tissue} but not in {tissue}.",
    "Replacement of {amino_acid} {N:10-400} by {amino_acid} abolished the activity.",
    "The alignment shows that {feature} are conserved in all {N:3-60} sequences.",
    "The program found {N:2-90} regions of significant similarity in the database.",
    "The gene is interrupted by {N:2-14} introns.",
    "The predicted protein has a hydrophobic {domain} of {N:15-30} residues.",
    "{feature} were predicted correctly in {N:60-95}% of the test cases.",
    "The sequence is {N:30-80}% identical to that of {virus}.",
    "The {gene} product is located in {organelle}.",
    "The structure consists of {N:2-12} alpha-helices and {N:2-14} strands of beta-sheet.",
    "No similarity was found to any sequence in the database.",
    "The method is {N:3-50} times faster than the standard dynamic programming algorithm.",
    "A phylogenetic tree of {N:5-80} sequences was constructed from the alignment.",
    "Binding of {protein} to the {element} was shown by {technique}.",
    "The codon usage of the gene is typical of highly expressed genes of {organism}."};

// Each sentence has either a {DNA:low-high} slot, whose bounds go with a run of bases, or a fixed
// motif such as GATC, TATAAT or AATAAA. The highest bound is 30, so with 5'- and -3' around it a
// run takes at most 36 characters and fits easily in the 78 of an output line. The hyphens next to
// the run matter to line wrapping too: a hyphen is one of the characters after which a line may be
// cut.
constexpr W kMotifSentences[] = {
    "The fragment of {N:200-9000} bp contains {N:2-40} GATC sites, which are methylated in vivo.",
    "A consensus sequence 5'-{DNA:6-14}-3' was found upstream of all {N:3-30} genes.",
    "The sequence 5'-{DNA:8-20}-3' is repeated {N:2-12} times in the {element} region.",
    "An inverted repeat, 5'-{DNA:8-16}-3', may act as a transcription terminator.",
    "The promoter holds a TATAAT box and a TTGACA sequence {N:15-19} bp apart.",
    "The polyadenylation signal AATAAA lies {N:10-30} bp upstream of the poly(A) site.",
    "A palindrome of {N:12-30} bp, 5'-{DNA:12-30}-3', overlaps the {enzyme} site.",
    "The oligonucleotide 5'-{DNA:15-30}-3' was used as a primer for {technique}.",
    "The binding site of {protein} was mapped to the sequence {DNA:10-20}.",
    "The sequence CCAAT occurs {N:2-6} times within {N:100-500} bp of the cap site.",
    "A GC-rich region, 5'-{DNA:10-24}-3', is protected by {protein} in footprinting assays."};

// Sentences that look back on "these results" or "the method" and so belong at the end of an
// abstract. The wording does not depend on which results came before, so an entry fits after
// sentences from the other lists.
constexpr W kClosingSentences[] = {
    "These results suggest that {gene} is regulated by {protein}.",
    "This approach should be useful for {task}.",
    "The program is available from the authors on request.",
    "The results are discussed in relation to the evolution of {protein}.",
    "These data indicate that the {domain} is essential for {process}.",
    "The method can be applied to any set of {molecule} sequences.",
    "Possible roles of {feature} in {process} are discussed.",
    "The findings support a model in which {protein} controls {process}.",
    "The implications of these results for {task} are discussed.",
    "A comparison with related genes of {organism} is presented.",
    "It is proposed that {feature} are a general property of {protein} molecules."};

// Upper and lower case is part of a gene's name and must be kept: bacterial genes are written like
// "lacZ", yeast genes like "LEU2". The list has no row in kPools, so a {gene} slot cannot get at
// it through PoolWords; ListedGenes is the way in.
constexpr W kListedGenes[] = {
    "lacZ", "lacY", "lacI", "recA", "recB", "trpE", "trpR", "rpoB", "rpoD", "gyrA", "gyrB",
    "ompF", "ompC", "hisG", "araC", "malE", "malT", "galK", "dnaA", "dnaK", "dnaJ", "groEL",
    "ftsZ", "tufA", "rrnB", "glnA", "nifH", "nifD", "nodD", "phoA", "phoB", "envZ", "ompR",
    "cheY", "fliC", "uvrA", "lexA", "sulA", "polA", "argR", "metJ", "tyrR", "crp", "cya",
    "rbcL", "psbA", "atpB", "cox1", "cob", "nad5", "ADH1", "GAL4", "GAL80", "HIS3", "LEU2",
    "URA3", "TRP1", "CYC1", "PHO5", "SUC2", "MAT", "CDC28", "ras", "myc", "fos", "jun", "src",
    "erbB", "p53", "Ubx", "Antp", "ftz", "eve", "hb", "bcd", "Adh", "white", "Notch", "hsp70",
    "actA", "tubA", "env", "gag", "pol", "tat", "rev", "nef"};

// Entries hold no comma, semicolon or blank; commas and the semicolon are what separates and ends
// authors in an RA line. Umlauts are written out ("Mueller", "Koehler") to stay within ASCII.
// Names with the same first four letters share the start of an index name: Smith and Smit both
// give SMIT, Harris and Harrison both give HARR, so they use up the numbers of a year together.
// Short names need the padding: Lee gives LEEX.
constexpr W kSurnames[] = {
    "Smith", "Johnson", "Brown", "Taylor", "Wilson", "Davies", "Evans", "Thomas", "Roberts",
    "Walker", "Wright", "Robinson", "Thompson", "White", "Hughes", "Edwards", "Green", "Hall",
    "Wood", "Harris", "Lewis", "Martin", "Jackson", "Clarke", "Clark", "Turner", "Hill", "Scott",
    "Cooper", "Morris", "Ward", "Moore", "King", "Watson", "Baker", "Harrison", "Morgan",
    "Patel", "Young", "Allen", "Mitchell", "James", "Anderson", "Phillips", "Lee", "Bell",
    "Parker", "Davis", "Miller", "Campbell", "Stewart", "Murray", "Kelly", "Murphy", "Walsh",
    "Ryan", "O'Brien", "O'Neill", "Byrne", "Mueller", "Schmidt", "Schneider", "Fischer", "Weber",
    "Meyer", "Wagner", "Becker", "Schulz", "Hoffmann", "Koch", "Richter", "Klein", "Wolf",
    "Schroeder", "Neumann", "Schwarz", "Zimmermann", "Braun", "Krueger", "Hofmann", "Hartmann",
    "Lange", "Werner", "Krause", "Lehmann", "Koehler", "Huber", "Kaiser", "Fuchs", "Peters",
    "Dubois", "Durand", "Lefebvre", "Moreau", "Laurent", "Simon", "Michel", "Garnier",
    "Bertrand", "Roux", "Fournier", "Girard", "Bonnet", "Mercier", "Blanc", "Guerin", "Faure",
    "Rossi", "Russo", "Ferrari", "Esposito", "Bianchi", "Romano", "Colombo", "Ricci", "Marino",
    "Greco", "Bruno", "Gallo", "Conti", "Costa", "Giordano", "Mancini", "Lombardi", "Moretti",
    "Garcia", "Fernandez", "Gonzalez", "Rodriguez", "Lopez", "Martinez", "Sanchez", "Perez",
    "Gomez", "Ruiz", "Diaz", "Moreno", "Alvarez", "Romero", "Navarro", "Torres", "Dominguez",
    "Silva", "Santos", "Ferreira", "Pereira", "Oliveira", "Almeida", "Carvalho", "Sousa",
    "Jansen", "DeVries", "Bakker", "Visser", "Smit", "Meijer", "Mulder", "Bos", "Vos",
    "Peeters", "Claes", "Maes", "Hansen", "Nielsen", "Jensen", "Pedersen", "Andersen",
    "Larsen", "Johansson", "Karlsson", "Nilsson", "Eriksson", "Larsson", "Olsson", "Persson",
    "Svensson", "Lindqvist", "Berg", "Haugen", "Virtanen", "Korhonen", "Nieminen", "Makinen",
    "Ivanov", "Petrov", "Sidorov", "Smirnov", "Kuznetsov", "Popov", "Sokolov", "Lebedev",
    "Kozlov", "Novikov", "Morozov", "Volkov", "Kowalski", "Nowak", "Wisniewski", "Lewandowski",
    "Novak", "Dvorak", "Horvath", "Nagy", "Kovacs", "Szabo", "Toth", "Popescu", "Ionescu",
    "Papadopoulos", "Georgiou", "Yilmaz", "Kaya", "Cohen", "Levy", "Mizrahi", "Friedman",
    "Tanaka", "Suzuki", "Takahashi", "Watanabe", "Ito", "Yamamoto", "Nakamura", "Kobayashi",
    "Saito", "Kato", "Yoshida", "Yamada", "Sasaki", "Yamaguchi", "Matsumoto", "Inoue",
    "Kimura", "Hayashi", "Shimizu", "Mori", "Ikeda", "Hashimoto", "Ishikawa", "Ogawa",
    "Wang", "Li", "Zhang", "Liu", "Chen", "Yang", "Huang", "Zhao", "Wu", "Zhou", "Xu", "Sun",
    "Ma", "Zhu", "Hu", "Guo", "Lin", "He", "Gao", "Luo", "Kim", "Park", "Choi", "Jung", "Kang",
    "Cho", "Yoon", "Jang", "Lim", "Han", "Nguyen", "Tran", "Singh", "Kumar", "Sharma", "Gupta",
    "Rao", "Reddy", "Iyer", "Nair", "Das", "Chatterjee", "Banerjee", "Mukherjee", "Ahmed",
    "Khan", "Hassan", "Ali", "Ibrahim", "Mahmoud", "Okafor", "Mensah", "Botha", "Naidoo",
    "MacDonald", "McKenzie", "Fraser", "Grant", "Ross", "Reid", "Ferguson", "Duncan"};

// Only this part of a made-up surname has a capital; middles and ends are in lower case, so the
// parts can be joined as they are. One start, one middle and one end allow 56 x 20 x 37 = 41,440
// combinations.
constexpr W kSurnameStarts[] = {
    "Bar", "Ber", "Bran", "Cal", "Dor", "Eck", "Fal", "Gar", "Hal", "Har", "Hel", "Kal", "Kor",
    "Lan", "Lind", "Mal", "Mar", "Mol", "Nor", "Ost", "Pal", "Ros", "Sal", "Sten", "Tal", "Val",
    "Wal", "Wes", "Zel", "Ab", "Al", "Bo", "Da", "Fa", "Ga", "Ha", "Ka", "Ko", "Ma", "Mi", "Na",
    "Pe", "Sa", "Ta", "To", "Va", "Ya", "Yo", "Ch", "Sh", "Th", "Kr", "Gr", "Br", "Dr", "Fr"};
// Every middle begins with a vowel, which keeps a joined name pronounceable after starts that end
// in consonants, such as "Kr" or "Sh": "Kr" + "an" + "berg" gives "Kranberg".
constexpr W kSurnameMiddles[] = {"a", "e", "i", "o", "u", "an", "en", "in", "on", "ar", "er",
                                 "or", "ak", "ek", "ov", "el", "il", "am", "ag", "ish"};
// The shortest ends have two letters, as have the shortest starts, so even a name joined without a
// middle has four letters: "Ab" + "ov" gives "Abov". That is enough for the name part of an ID
// without padding.
constexpr W kSurnameEnds[] = {
    "son", "sen", "berg", "stein", "mann", "feld", "hoff", "ov", "ova", "ski", "sky", "enko",
    "idis", "oglu", "ura", "oto", "ani", "ini", "ez", "ero", "ard", "et", "ier", "ley", "ton",
    "wood", "field", "ker", "ner", "ling", "dal", "gren", "qvist", "ic", "escu", "as", "is"};
// Stored without a blank at the end, so the blank before the surname has to be added when they are
// joined: "von" and "Berg" make "von Berg". "van der" is one entry with a blank inside, so a full
// name may have more than one blank before the initials.
constexpr W kSurnameParticles[] = {"von", "de", "van", "van der", "da", "di", "du", "le"};

// Complete names, ready for the RL line. None holds a digit, so in "Gene 87(1):11-19(1990)" the
// first digit begins the volume; a name with a number in it would blur that border.
constexpr W kMajorJournals[] = {
    "J. Mol. Biol.", "Nucleic Acids Res.", "Proc. Natl. Acad. Sci. U.S.A.", "Eur. J. Biochem.",
    "FEBS Lett.", "Gene", "Cell", "Nature", "Science", "EMBO J.", "J. Biol. Chem.",
    "Biochemistry", "Mol. Gen. Genet.", "J. Bacteriol.", "Comput. Appl. Biosci.",
    "Protein Eng.", "J. Theor. Biol.", "Bull. Math. Biol.", "Genomics", "Virology", "J. Virol.",
    "Plant Mol. Biol.", "Mol. Cell. Biol.", "Genes Dev.", "Biochim. Biophys. Acta",
    "Biochem. J.", "J. Mol. Evol.", "Mol. Biol. Evol.", "Biochem. Biophys. Res. Commun.",
    "Mol. Microbiol.", "Curr. Genet.", "Yeast", "Genetics", "Dev. Biol.", "Development",
    "Proteins", "Biopolymers", "Methods Enzymol.", "Anal. Biochem.", "DNA Seq.",
    "J. Gen. Microbiol.", "J. Gen. Virol.", "Plant Physiol.", "Plant Cell", "Neuron",
    "J. Cell Biol.", "J. Immunol.", "J. Exp. Med.", "Oncogene", "Mol. Biochem. Parasitol.",
    "Int. J. Pept. Protein Res.", "Comput. Chem.", "CABIOS", "Math. Biosci.",
    "J. Comput. Biol.", "Protein Sci.", "Trends Biochem. Sci.", "Trends Genet.",
    "Annu. Rev. Biochem.", "Annu. Rev. Genet."};

// First halves of made-up journal names, to be put before an entry of kJournalSubjects with a
// blank between: "Scand. J." and "Genet." give "Scand. J. Genet.". The 22 prefixes and 25 subjects
// allow 550 pairs, well above the 240 that the 60 major journals lack to make 300.
constexpr W kJournalPrefixes[] = {
    "J.", "Eur. J.", "Int. J.", "Can. J.", "Scand. J.", "Jpn. J.", "Indian J.", "Chin. J.",
    "Braz. J.", "Aust. J.", "Am. J.", "Br. J.", "Pol. J.", "Arch.", "Ann.", "Adv.", "Acta",
    "Bull.", "Rev.", "Z.", "Folia", "Physiol."};

// Some pairs repeat a name from kMajorJournals: "J." with "Mol. Biol." or "Virol.", and "Eur. J."
// with "Biochem.". Distinct journal names therefore need a comparison with that list and not just
// distinct pairs.
constexpr W kJournalSubjects[] = {
    "Biochem.", "Mol. Biol.", "Genet.", "Microbiol.", "Cell Biol.", "Biophys.", "Virol.",
    "Immunol.", "Bot.", "Zool.", "Physiol.", "Pharmacol.", "Biotechnol.", "Med. Sci.",
    "Plant Sci.", "Comput. Biol.", "Protein Chem.", "Biol. Chem.", "Exp. Biol.", "Neurochem.",
    "Enzymol.", "Bacteriol.", "Parasitol.", "Cytol.", "Biol. Sci."};

// Titles for the "(In) Title Vol. 2, ..." form. They hold no comma and no digit, so the volume and
// the editor that follow stay easy to tell from the title.
constexpr W kBookSeries[] = {
    "Methods in Molecular Biology", "Computer Analysis of Sequence Data",
    "Nucleic Acid and Protein Sequence Analysis", "Sequence Analysis Primer",
    "Protein Structure Prediction", "Mathematical Methods for DNA Sequences",
    "Genetic Engineering Principles and Methods", "Molecular Evolution of Genes and Proteins",
    "Advances in Enzymology", "Recent Progress in Gene Regulation"};

// No entry holds a comma, because in "Publisher, City (1988)" the comma is what parts the
// publisher from the city.
constexpr W kPublishers[] = {"University Press", "Scientific Publishers", "Academic Books",
                             "Laboratory Press", "Life Science Editions", "Biomedical Press"};

// City names only, without a state or country: "Boston, MA" would bring a second comma into the
// end of a book reference.
constexpr W kCities[] = {"New York", "London", "Oxford", "Amsterdam", "Berlin", "Basel",
                         "Tokyo", "Cold Spring Harbor", "Boston", "Heidelberg", "Paris"};

// Entries hold no semicolon, which is the separator on the KW line. Many are part of another entry
// ("kinase" and "protein kinase", "ATP" and "ATP-binding"), so a test that looks for a keyword has
// to compare whole keywords if it wants just the one. The list is separate from the slot pools:
// changing a word here leaves titles and abstracts as they are.
constexpr W kKeywords[] = {
    "DNA-binding protein", "RNA-binding protein", "ATP-binding", "GTP-binding protein",
    "single-stranded DNA", "cDNA", "mitochondrial DNA", "chloroplast DNA", "ribosomal RNA",
    "transfer RNA", "messenger RNA", "RNA polymerase", "DNA polymerase", "promoter",
    "enhancer", "operon", "transcription regulation", "transcription termination",
    "translation initiation", "sequence alignment", "multiple alignment", "secondary structure",
    "tertiary structure", "protein folding", "phylogeny", "evolution", "molecular evolution",
    "restriction map", "restriction enzyme", "cloning", "gene expression", "plasmid",
    "transposon", "insertion sequence", "mutagenesis", "site-directed mutagenesis",
    "signal peptide", "membrane protein", "transmembrane protein", "enzyme", "kinase",
    "protein kinase", "phosphorylation", "glycoprotein", "zinc finger", "homeobox",
    "leucine zipper", "helix-turn-helix", "heat shock", "ribosomal protein", "tRNA", "rRNA",
    "mRNA", "intron", "exon", "splicing", "repetitive sequence", "computer program",
    "algorithm", "database", "database search", "dynamic programming", "hydrophobicity",
    "X-ray crystallography", "NMR", "methylation", "DNA methylation", "DNA repair",
    "replication", "recombination", "codon usage", "gene structure", "gene family",
    "multigene family", "pseudogene", "oncogene", "virus", "bacteriophage", "retrovirus",
    "nucleotide sequence", "amino acid sequence", "sequence homology", "consensus sequence",
    "conserved sequence", "structure prediction", "neural network", "pattern recognition",
    "statistics", "information theory", "graphics", "microcomputer", "oligonucleotide probe",
    "hybridization", "PCR", "chromosome mapping", "physical map", "genetic map", "genome",
    "nitrogen fixation", "photosynthesis", "cytochrome", "hemoglobin", "immunoglobulin",
    "antigen", "epitope", "receptor", "hormone", "growth factor", "signal transduction",
    "cell cycle", "development", "differentiation", "sporulation", "chemotaxis", "secretion",
    "protein transport", "mitochondria", "chloroplast", "nucleus", "cytoskeleton", "actin",
    "tubulin", "histone", "chromatin", "nucleosome", "ATP", "GTP", "ADP", "ATP synthase",
    "GTP-binding", "ATP-dependent", "ADP-ribosylation", "Z-DNA", "RNA", "DNA",
    "RNA structure", "pseudoknot", "ribozyme", "self-splicing", "reverse transcriptase",
    "protease", "serine protease", "metalloprotease", "inhibitor", "lectin", "toxin",
    "pathogenicity", "virulence", "antibiotic resistance", "beta-lactamase", "biosynthesis",
    "metabolism", "glycolysis", "dehydrogenase", "oxidoreductase", "transferase",
    "hydrolase", "lyase", "isomerase", "ligase", "flavoprotein", "iron-sulfur protein",
    "metalloprotein", "calcium-binding protein", "EF-hand", "nucleotide-binding",
    "NAD-binding", "FAD-binding", "coenzyme", "vitamin", "lipid", "fatty acid",
    "carbohydrate", "glycosylation", "disulfide bond", "domain structure", "protein family",
    "superfamily", "motif", "profile", "consensus", "weight matrix", "Markov model"};

}  // namespace

// Takes the bare pool name, without braces. The result is a view of the static array, not a copy,
// so it can be kept and read as often as needed.
std::span<const std::string_view> PoolWords(std::string_view pool) {
  // A plain search from the front over 25 rows: "basis", the tenth, is found after nine failed
  // comparisons. Names are meant to be unique; if one stood in the table twice, the first row
  // would hide the second.
  for (const NamedPool& named : kPools) {
    // Compares the whole name, with case: "organism" does not match "organism_adj", whichever
    // comes first, and "Protein" matches nothing.
    if (named.name == pool) return named.words;
  }
  // An unknown name gives an empty span and no error. A caller has to test for that before it
  // picks a word, because there is no element to take and a remainder by a size of 0 is undefined.
  // "gene" and "plasmid" end here as well, although the patterns use them.
  return {};
}

// Here and in the functions below, the array turns into a span with its length taken from the
// type, so nothing is copied. The arrays have internal linkage, which makes these functions the
// only way for other source files to reach them.
std::span<const std::string_view> TitleTemplates() { return kTitleTemplates; }
std::span<const std::string_view> TitleTails() { return kTitleTails; }
// The five sentence functions from here to ClosingSentences return patterns with slots still
// unfilled, all in the same notation, so one filling routine can serve them and the titles alike.
std::span<const std::string_view> OpeningSentences() { return kOpeningSentences; }
std::span<const std::string_view> MethodSentences() { return kMethodSentences; }
std::span<const std::string_view> ResultSentences() { return kResultSentences; }
std::span<const std::string_view> MotifSentences() { return kMotifSentences; }
std::span<const std::string_view> ClosingSentences() { return kClosingSentences; }
// Returns plain gene names and not patterns; the same holds for the functions below, whose words
// need no slot filling.
std::span<const std::string_view> ListedGenes() { return kListedGenes; }
std::span<const std::string_view> Surnames() { return kSurnames; }
// Starts, middles and ends are three separate lists with different sizes (56, 20 and 37), so an
// index drawn for one must not be used for another.
std::span<const std::string_view> SurnameStarts() { return kSurnameStarts; }
std::span<const std::string_view> SurnameMiddles() { return kSurnameMiddles; }
std::span<const std::string_view> SurnameEnds() { return kSurnameEnds; }
std::span<const std::string_view> SurnameParticles() { return kSurnameParticles; }
std::span<const std::string_view> MajorJournals() { return kMajorJournals; }
// Prefixes and subjects are handed out as halves; pairing them, adding the blank and dropping
// repeats is left to the caller.
std::span<const std::string_view> JournalPrefixes() { return kJournalPrefixes; }
std::span<const std::string_view> JournalSubjects() { return kJournalSubjects; }
std::span<const std::string_view> BookSeries() { return kBookSeries; }
std::span<const std::string_view> Publishers() { return kPublishers; }
std::span<const std::string_view> Cities() { return kCities; }
// A caller that wants distinct keywords by drawing distinct indexes depends on no entry being
// listed twice, so look for an existing one before adding a word.
std::span<const std::string_view> Keywords() { return kKeywords; }

}  // namespace velmorandet::genrefs
