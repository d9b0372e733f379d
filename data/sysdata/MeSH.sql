-- "MeSH.fvs": the subject headings beside the program, with their Chinese
-- terms. TreeNumber places a heading in the subject tree (its parent's number
-- followed by ".NN"); the search component walks the tree by prefix.
-- The headings' wording, Chinese terms, notes and numbering below are sample
-- data made up for this program.
PRAGMA encoding = 'UTF-8';

BEGIN TRANSACTION;

CREATE TABLE MeSH(
  MHID integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  Heading text NOT NULL,
  HeadingCN text NULL,
  TreeNumber text NOT NULL,
  ScopeNote text NULL
);
CREATE INDEX MeSH_TreeNumber on MeSH(TreeNumber);
CREATE INDEX MeSH_Heading on MeSH(Heading COLLATE NOCASE);

-- Alternative wordings that lead to a heading.
CREATE TABLE MeSHEntry(
  MEID integer PRIMARY KEY AUTOINCREMENT NOT NULL,
  MHID integer NOT NULL,
  Term text NOT NULL
);
CREATE INDEX MeSHEntry_Term on MeSHEntry(Term COLLATE NOCASE);

INSERT INTO MeSH(MHID, Heading, HeadingCN, TreeNumber, ScopeNote) VALUES
(1, 'Diseases', '疾病', 'D01', 'Disorders of body structure or function.'),
(2, 'Cardiovascular Diseases', '心血管疾病', 'D01.01', 'Disorders of the heart and the blood vessels.'),
(3, 'Hypertension', '高血压', 'D01.01.01', 'Persistently raised arterial blood pressure.'),
(4, 'Myocardial Infarction', '心肌梗死', 'D01.01.02', 'Death of heart muscle after a loss of blood supply.'),
(5, 'Heart Failure', '心力衰竭', 'D01.01.03', 'Failure of the heart to pump enough blood for the body''s needs.'),
(6, 'Arrhythmias, Cardiac', '心律失常', 'D01.01.04', 'Disturbed rate or rhythm of the heartbeat.'),
(7, 'Respiratory Tract Diseases', '呼吸道疾病', 'D01.02', 'Disorders of the airways and the lungs.'),
(8, 'Asthma', '哮喘', 'D01.02.01', 'Recurrent, reversible narrowing of the airways.'),
(9, 'Pneumonia', '肺炎', 'D01.02.02', 'Inflammation of the lung tissue.'),
(10, 'Pulmonary Disease, Chronic Obstructive', '慢性阻塞性肺疾病', 'D01.02.03', 'Lasting, progressive limitation of the airflow.'),
(11, 'Digestive System Diseases', '消化系统疾病', 'D01.03', 'Disorders of the digestive tract and its glands.'),
(12, 'Hepatitis', '肝炎', 'D01.03.01', 'Inflammation of the liver.'),
(13, 'Liver Cirrhosis', '肝硬化', 'D01.03.02', 'Scarring of the liver that replaces its normal tissue.'),
(14, 'Gastritis', '胃炎', 'D01.03.03', 'Inflammation of the stomach lining.'),
(15, 'Neoplasms', '肿瘤', 'D01.04', 'New, abnormal growths of tissue.'),
(16, 'Lung Neoplasms', '肺肿瘤', 'D01.04.01', 'Tumours of the lung.'),
(17, 'Breast Neoplasms', '乳腺肿瘤', 'D01.04.02', 'Tumours of the breast.'),
(18, 'Stomach Neoplasms', '胃肿瘤', 'D01.04.03', 'Tumours of the stomach.'),
(19, 'Endocrine System Diseases', '内分泌系统疾病', 'D01.05', 'Disorders of the hormone-producing glands.'),
(20, 'Diabetes Mellitus', '糖尿病', 'D01.05.01', 'Raised blood sugar from a lack of insulin or of its effect.'),
(21, 'Diabetes Mellitus, Type 2', '2型糖尿病', 'D01.05.01.01', 'Diabetes with resistance to insulin, mostly in adults.'),
(22, 'Thyroid Diseases', '甲状腺疾病', 'D01.05.02', 'Disorders of the thyroid gland.'),
(23, 'Nervous System Diseases', '神经系统疾病', 'D01.06', 'Disorders of the brain, the spinal cord and the nerves.'),
(24, 'Stroke', '卒中', 'D01.06.01', 'Sudden loss of brain function from a disturbed blood supply.'),
(25, 'Alzheimer Disease', '阿尔茨海默病', 'D01.06.02', 'Progressive dementia with loss of memory.'),
(26, 'Epilepsy', '癫痫', 'D01.06.03', 'Recurrent seizures from abnormal electrical activity of the brain.'),
(27, 'Therapeutics', '治疗', 'T01', 'Procedures that treat a disease.'),
(28, 'Drug Therapy', '药物疗法', 'T01.01', 'Treatment with medicines.'),
(29, 'Surgical Procedures, Operative', '外科手术', 'T01.02', 'Treatment by operation.'),
(30, 'Acupuncture Therapy', '针刺疗法', 'T01.03', 'Treatment by inserting fine needles at chosen points of the body.'),
(31, 'Rehabilitation', '康复', 'T01.04', 'Restoring function after illness or injury.'),
(32, 'Diagnosis', '诊断', 'G01', 'Determining the nature of a disease.'),
(33, 'Diagnostic Imaging', '诊断显像', 'G01.01', 'Diagnosis from pictures of the inside of the body.'),
(34, 'Tomography, X-Ray Computed', '体层摄影术，X线计算机', 'G01.01.01', 'Cross-sectional pictures computed from X-ray measurements.'),
(35, 'Biopsy', '活组织检查', 'G01.02', 'Taking tissue from the living body for examination.');

INSERT INTO MeSHEntry(MHID, Term) VALUES
(3, 'High Blood Pressure'),
(4, 'Heart Attack'),
(5, 'Cardiac Failure'),
(10, 'COPD'),
(13, 'Hepatic Cirrhosis'),
(15, 'Tumors'),
(15, 'Cancer'),
(20, 'Diabetes'),
(24, 'Cerebrovascular Accident'),
(34, 'CT Scan');

COMMIT;
